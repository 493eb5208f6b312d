// The assembler listing's treatment of each attribute kind: a row per kind of the reader's table
// (reader/attribute_table.h), in its order. The columns:
//   loss     void loss(const ClassFile&, const Attribute&): what the "; lost: NAME" comment adds
//            when the assembler cannot write the attribute (the number of its entries, or the
//            class or text it names)
//   written  where the listing writes it (a part of the owners the kind may stand on);
//            everywhere else it is named lost
// A kind without its row leaves a case out of the listing's switches over kinds, which fails
// the build; a test walks over every kind and its row.
#pragma once

// clang-format off
#define TESSOR_JASMIN_KINDS(KIND)                                                            \
    KIND(SourceFile,                            noLossFacts_jasmin,                ON_CLASS) \
    KIND(ConstantValue,                         noLossFacts_jasmin,                ON_FIELD) \
    KIND(Code,                                  noLossFacts_jasmin,                ON_METHOD) \
    KIND(Exceptions,                            noLossFacts_jasmin,                ON_METHOD) \
    KIND(LineNumberTable,                       noLossFacts_jasmin,                ON_CODE) \
    KIND(LocalVariableTable,                    noLossFacts_jasmin,                ON_CODE) \
    KIND(StackMapTable,                         countFrames_jasmin,                0) \
    KIND(BootstrapMethods,                      countBootstrapMethods_jasmin,      ON_CLASS) \
    KIND(NestHost,                              nameNestHost_jasmin,               0) \
    KIND(NestMembers,                           countClasses_jasmin,               0) \
    KIND(PermittedSubclasses,                   countClasses_jasmin,               0) \
    KIND(InnerClasses,                          countInnerClasses_jasmin,          ON_CLASS) \
    KIND(EnclosingMethod,                       nameEnclosingClass_jasmin,         ON_CLASS) \
    KIND(Synthetic,                             noLossFacts_jasmin,                ON_CLASS | ON_FIELD | ON_METHOD) \
    KIND(Signature,                             nameSignature_jasmin,              ON_CLASS | ON_FIELD | ON_METHOD) \
    KIND(Record,                                countComponents_jasmin,            0) \
    KIND(SourceDebugExtension,                  countBytes_jasmin,                 0) \
    KIND(LocalVariableTypeTable,                countEntries_jasmin,               0) \
    KIND(Deprecated,                            noLossFacts_jasmin,                ON_CLASS | ON_FIELD | ON_METHOD) \
    KIND(RuntimeVisibleAnnotations,             countAnnotations_jasmin,           ON_CLASS | ON_FIELD | ON_METHOD) \
    KIND(RuntimeInvisibleAnnotations,           countAnnotations_jasmin,           ON_CLASS | ON_FIELD | ON_METHOD) \
    KIND(RuntimeVisibleParameterAnnotations,    countParameterAnnotations_jasmin,  ON_METHOD) \
    KIND(RuntimeInvisibleParameterAnnotations,  countParameterAnnotations_jasmin,  ON_METHOD) \
    KIND(RuntimeVisibleTypeAnnotations,         countTypeAnnotations_jasmin,       0) \
    KIND(RuntimeInvisibleTypeAnnotations,       countTypeAnnotations_jasmin,       0) \
    KIND(AnnotationDefault,                     noLossFacts_jasmin,                ON_METHOD) \
    KIND(MethodParameters,                      countParameters_jasmin,            0) \
    KIND(Module,                                nameModule_jasmin,                 0) \
    KIND(ModulePackages,                        countPackages_jasmin,              0) \
    KIND(ModuleMainClass,                       nameMainClass_jasmin,              0)
// clang-format on
