// The one table of attribute kinds: a row per kind that the reader knows, in the order their
// names are compared (the six of the early format, then those of later class files, which are
// recognised only by the later rules, ReadRules::later). Every part of the reader that treats kinds one by one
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
//   decode   template <typename V> StatusCode decode(Input&, const ClassFile&, V&, const
//            AttributeHead&, int nesting): reads its body's structure and hands it to the
//            visitor V (reader/parse_bodies.h)
//   release  void release(const ClassFile&, const Attribute&): frees what its record owns,
//            before the model's storage goes
//
// What an output does with each kind is that output's own table, in its own folder, with a
// row per kind in this order (listing/sections.h, jasmin/kinds_jasmin.h), or its handler of
// the kind's parts (json/json_visitor.h, against reader/class_visitor.h): a kind without its
// row or handler there fails the build.
#pragma once

// clang-format off
#define TESSOR_ATTRIBUTE_KINDS(KIND)                                                                                  \
    /*   name                                  record                           place   owners                                                            decode                        release */ \
    KIND(SourceFile,                            SourceFileAttribute,             Inline, ON_CLASS,                                                         decodeSourceFile,             releaseNothing) \
    KIND(ConstantValue,                         ConstantValueAttribute,          Inline, ON_FIELD,                                                         decodeConstantValue,          releaseNothing) \
    KIND(Code,                                  CodeAttribute,                   Record, ON_METHOD,                                                        decodeCode,                   releaseCode) \
    KIND(Exceptions,                            ExceptionsAttribute,             Record, ON_METHOD,                                                        decodeExceptions,             releaseNothing) \
    KIND(LineNumberTable,                       LineNumberTableAttribute,        Record, ON_CODE,                                                          decodeLineNumberTable,        releaseNothing) \
    KIND(LocalVariableTable,                    LocalVariableTableAttribute,     Record, ON_CODE,                                                          decodeLocalVariableTable,     releaseNothing) \
    KIND(StackMapTable,                         StackMapTableAttribute,          Inline, ON_CODE,                                                          decodeStackMapTable,          releaseNothing) \
    KIND(BootstrapMethods,                      BootstrapMethodsAttribute,       Record, ON_CLASS,                                                         decodeBootstrapMethods,       releaseNothing) \
    KIND(NestHost,                              NestHostAttribute,               Inline, ON_CLASS,                                                         decodeNestHost,               releaseNothing) \
    KIND(NestMembers,                           NestMembersAttribute,            Record, ON_CLASS,                                                         decodeNestMembers,            releaseNothing) \
    KIND(PermittedSubclasses,                   PermittedSubclassesAttribute,    Record, ON_CLASS,                                                         decodePermittedSubclasses,    releaseNothing) \
    KIND(InnerClasses,                          InnerClassesAttribute,           Record, ON_CLASS,                                                         decodeInnerClasses,           releaseNothing) \
    KIND(EnclosingMethod,                       EnclosingMethodAttribute,        Inline, ON_CLASS,                                                         decodeEnclosingMethod,        releaseNothing) \
    KIND(Synthetic,                             NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                                  decodeNoBody,                 releaseNothing) \
    KIND(Signature,                             SignatureAttribute,              Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   decodeSignature,              releaseNothing) \
    KIND(Record,                                RecordAttribute,                 Record, ON_CLASS,                                                         decodeRecord,                 releaseRecord) \
    KIND(SourceDebugExtension,                  SourceDebugExtensionAttribute,   Inline, ON_CLASS,                                                         decodeSourceDebugExtension,   releaseNothing) \
    KIND(LocalVariableTypeTable,                LocalVariableTypeTableAttribute, Record, ON_CODE,                                                          decodeLocalVariableTypeTable, releaseNothing) \
    KIND(Deprecated,                            NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                                  decodeNoBody,                 releaseNothing) \
    KIND(RuntimeVisibleAnnotations,             AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   decodeAnnotations,            releaseNothing) \
    KIND(RuntimeInvisibleAnnotations,           AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   decodeAnnotations,            releaseNothing) \
    KIND(RuntimeVisibleParameterAnnotations,    ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                                        decodeParameterAnnotations,   releaseNothing) \
    KIND(RuntimeInvisibleParameterAnnotations,  ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                                        decodeParameterAnnotations,   releaseNothing) \
    KIND(RuntimeVisibleTypeAnnotations,         TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT,         decodeTypeAnnotations,        releaseNothing) \
    KIND(RuntimeInvisibleTypeAnnotations,       TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT,         decodeTypeAnnotations,        releaseNothing) \
    KIND(AnnotationDefault,                     AnnotationDefaultAttribute,      Inline, ON_METHOD,                                                        decodeAnnotationDefault,      releaseNothing) \
    KIND(MethodParameters,                      MethodParametersAttribute,       Record, ON_METHOD,                                                        decodeMethodParameters,       releaseNothing) \
    KIND(Module,                                ModuleAttribute,                 Inline, ON_CLASS,                                                         decodeModule,                 releaseNothing) \
    KIND(ModulePackages,                        ModulePackagesAttribute,         Record, ON_CLASS,                                                         decodeModulePackages,         releaseNothing) \
    KIND(ModuleMainClass,                       ModuleMainClassAttribute,        Inline, ON_CLASS,                                                         decodeModuleMainClass,        releaseNothing)
// clang-format on
