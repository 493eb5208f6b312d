// The one table of attribute kinds: a row per kind that the reader knows, in the order their
// names are compared (the six of the early format, then those of later class files, which are
// recognised only with OPT_MODERN). Every part of the program that treats kinds one by one
// expands this table and takes the columns it needs, so a new kind is one row here and the
// functions that the row names; a function a row names and nobody wrote is a link error that
// names it.
//
// The columns:
//   name     the attribute's name, and the enumerator of AttributeKind
//   record   the type of its body (NoBody for a kind without one)
//   place    where an attribute holds its body: Inline, a few numbers or one address in the
//            attribute itself; Record, the address of a record in the model's storage; None
//   owners   where the class-file format lets it stand (ON_CLASS, ON_FIELD, ON_METHOD,
//            ON_CODE, ON_COMPONENT: a record component)
//   read     StatusCode read(Input&, ClassFile&, Attribute&, ListPlace inner): reads its body
//            (reader/read_bodies.h)
//   release  void release(const ClassFile&, const Attribute&): frees what its record owns,
//            before the model's storage goes
//   section  its section in the default listing: void section(const ClassFile&, const
//            Attribute&, SectionLines&, int indent), or a function of the record instead of
//            the attribute; noSection for the early kinds, which have places of their own
//   loss     void loss(const ClassFile&, const Attribute&): what the assembler listing's
//            "; lost: NAME" comment adds when the assembler cannot write the attribute (the
//            number of its entries, or the class or text it names)
//   written  where the assembler listing writes it (a part of owners); everywhere else it is
//            named lost
#pragma once

// clang-format off
#define TESSOR_ATTRIBUTE_KINDS(KIND)                                                                                  \
    /*   name                                  record                           place   owners                                          read                      release         section                    loss                          written */ \
    KIND(SourceFile,                           SourceFileAttribute,             Inline, ON_CLASS,                                       readSourceFile,           releaseNothing, noSection,                 noLossFacts_jasmin,           ON_CLASS)                         \
    KIND(ConstantValue,                        ConstantValueAttribute,          Inline, ON_FIELD,                                       readConstantValue,        releaseNothing, noSection,                 noLossFacts_jasmin,           ON_FIELD)                         \
    KIND(Code,                                 CodeAttribute,                   Record, ON_METHOD,                                      readCode,                 releaseCode,    noSection,                 noLossFacts_jasmin,           ON_METHOD)                        \
    KIND(Exceptions,                           ExceptionsAttribute,             Record, ON_METHOD,                                      readExceptions,           releaseNothing, noSection,                 noLossFacts_jasmin,           ON_METHOD)                        \
    KIND(LineNumberTable,                      LineNumberTableAttribute,        Record, ON_CODE,                                        readLineNumberTable,      releaseNothing, noSection,                 noLossFacts_jasmin,           ON_CODE)                          \
    KIND(LocalVariableTable,                   LocalVariableTableAttribute,     Record, ON_CODE,                                        readLocalVariableTable,   releaseNothing, noSection,                 noLossFacts_jasmin,           ON_CODE)                          \
    KIND(StackMapTable,                        StackMapTableAttribute,          Inline, ON_CODE,                                        readStackMapTable,        releaseNothing, showStackMapTable,         countFrames_jasmin,           0)                                \
    KIND(BootstrapMethods,                     BootstrapMethodsAttribute,       Record, ON_CLASS,                                       readBootstrapMethods,     releaseNothing, showBootstrapMethods,      countBootstrapMethods_jasmin, ON_CLASS)                         \
    KIND(NestHost,                             NestHostAttribute,               Inline, ON_CLASS,                                       readNestHost,             releaseNothing, showNestHost,              nameNestHost_jasmin,          0)                                \
    KIND(NestMembers,                          NestMembersAttribute,            Record, ON_CLASS,                                       readNestMembers,          releaseNothing, showNestMembers,           countClasses_jasmin,          0)                                \
    KIND(PermittedSubclasses,                  PermittedSubclassesAttribute,    Record, ON_CLASS,                                       readPermittedSubclasses,  releaseNothing, showPermittedSubclasses,   countClasses_jasmin,          0)                                \
    KIND(InnerClasses,                         InnerClassesAttribute,           Record, ON_CLASS,                                       readInnerClasses,         releaseNothing, showInnerClasses,          countInnerClasses_jasmin,     ON_CLASS)                         \
    KIND(EnclosingMethod,                      EnclosingMethodAttribute,        Inline, ON_CLASS,                                       readEnclosingMethod,      releaseNothing, showEnclosingMethod,       nameEnclosingClass_jasmin,    ON_CLASS)                         \
    KIND(Synthetic,                            NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                readNoBody,               releaseNothing, showMark,                  noLossFacts_jasmin,           ON_CLASS | ON_FIELD | ON_METHOD)  \
    KIND(Signature,                            SignatureAttribute,              Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT, readSignature,            releaseNothing, showSignature,             nameSignature_jasmin,         ON_CLASS | ON_FIELD | ON_METHOD)  \
    KIND(Record,                               RecordAttribute,                 Record, ON_CLASS,                                       readRecord,               releaseRecord,  showRecord,                countComponents_jasmin,       0)                                \
    KIND(SourceDebugExtension,                 SourceDebugExtensionAttribute,   Inline, ON_CLASS,                                       readSourceDebugExtension, releaseNothing, showSourceDebugExtension,  countBytes_jasmin,            0)                                \
    KIND(LocalVariableTypeTable,               LocalVariableTypeTableAttribute, Record, ON_CODE,                                        readLocalVariableTypeTable, releaseNothing, showLocalVariableTypeTable, countEntries_jasmin,       0)                                \
    KIND(Deprecated,                           NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                readNoBody,               releaseNothing, showMark,                  noLossFacts_jasmin,           ON_CLASS | ON_FIELD | ON_METHOD)  \
    KIND(RuntimeVisibleAnnotations,            AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT, readAnnotations,          releaseNothing, showAnnotationAttribute,   countAnnotations_jasmin,      ON_CLASS | ON_FIELD | ON_METHOD)  \
    KIND(RuntimeInvisibleAnnotations,          AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT, readAnnotations,          releaseNothing, showAnnotationAttribute,   countAnnotations_jasmin,      ON_CLASS | ON_FIELD | ON_METHOD)  \
    KIND(RuntimeVisibleParameterAnnotations,   ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                      readParameterAnnotations, releaseNothing, showAnnotationAttribute,   countParameterAnnotations_jasmin, ON_METHOD)                    \
    KIND(RuntimeInvisibleParameterAnnotations, ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                      readParameterAnnotations, releaseNothing, showAnnotationAttribute,   countParameterAnnotations_jasmin, ON_METHOD)                    \
    KIND(RuntimeVisibleTypeAnnotations,        TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT, readTypeAnnotations, releaseNothing, showAnnotationAttribute, countTypeAnnotations_jasmin, 0)                         \
    KIND(RuntimeInvisibleTypeAnnotations,      TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT, readTypeAnnotations, releaseNothing, showAnnotationAttribute, countTypeAnnotations_jasmin, 0)                         \
    KIND(AnnotationDefault,                    AnnotationDefaultAttribute,      Inline, ON_METHOD,                                      readAnnotationDefault,    releaseNothing, showAnnotationAttribute,   noLossFacts_jasmin,           ON_METHOD)                        \
    KIND(MethodParameters,                     MethodParametersAttribute,       Record, ON_METHOD,                                      readMethodParameters,     releaseNothing, showMethodParameters,      countParameters_jasmin,       0)                                \
    KIND(Module,                               ModuleAttribute,                 Inline, ON_CLASS,                                       readModule,               releaseNothing, showModule,                nameModule_jasmin,            0)                                \
    KIND(ModulePackages,                       ModulePackagesAttribute,         Record, ON_CLASS,                                       readModulePackages,       releaseNothing, showModulePackages,        countPackages_jasmin,         0)                                \
    KIND(ModuleMainClass,                      ModuleMainClassAttribute,        Inline, ON_CLASS,                                       readModuleMainClass,      releaseNothing, showModuleMainClass,       nameMainClass_jasmin,         0)
// clang-format on
