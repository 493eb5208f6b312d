// The one table of attribute kinds: a row per kind that the reader knows, in the order their
// names are compared (the six of the early format, then those of later class files, which are
// recognised only with OPT_MODERN). Every part of the reader that treats kinds one by one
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
//
// What an output does with each kind is that output's own table, in its own folder, with a
// row per kind in this order (listing/sections.h, jasmin/kinds_jasmin.h, json/json_bodies.h):
// a kind without its row there fails the build.
#pragma once

// clang-format off
#define TESSOR_ATTRIBUTE_KINDS(KIND)                                                                                  \
    /*   name                                  record                           place   owners                                                            read                        release */ \
    KIND(SourceFile,                            SourceFileAttribute,             Inline, ON_CLASS,                                                         readSourceFile,             releaseNothing) \
    KIND(ConstantValue,                         ConstantValueAttribute,          Inline, ON_FIELD,                                                         readConstantValue,          releaseNothing) \
    KIND(Code,                                  CodeAttribute,                   Record, ON_METHOD,                                                        readCode,                   releaseCode) \
    KIND(Exceptions,                            ExceptionsAttribute,             Record, ON_METHOD,                                                        readExceptions,             releaseNothing) \
    KIND(LineNumberTable,                       LineNumberTableAttribute,        Record, ON_CODE,                                                          readLineNumberTable,        releaseNothing) \
    KIND(LocalVariableTable,                    LocalVariableTableAttribute,     Record, ON_CODE,                                                          readLocalVariableTable,     releaseNothing) \
    KIND(StackMapTable,                         StackMapTableAttribute,          Inline, ON_CODE,                                                          readStackMapTable,          releaseNothing) \
    KIND(BootstrapMethods,                      BootstrapMethodsAttribute,       Record, ON_CLASS,                                                         readBootstrapMethods,       releaseNothing) \
    KIND(NestHost,                              NestHostAttribute,               Inline, ON_CLASS,                                                         readNestHost,               releaseNothing) \
    KIND(NestMembers,                           NestMembersAttribute,            Record, ON_CLASS,                                                         readNestMembers,            releaseNothing) \
    KIND(PermittedSubclasses,                   PermittedSubclassesAttribute,    Record, ON_CLASS,                                                         readPermittedSubclasses,    releaseNothing) \
    KIND(InnerClasses,                          InnerClassesAttribute,           Record, ON_CLASS,                                                         readInnerClasses,           releaseNothing) \
    KIND(EnclosingMethod,                       EnclosingMethodAttribute,        Inline, ON_CLASS,                                                         readEnclosingMethod,        releaseNothing) \
    KIND(Synthetic,                             NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                                  readNoBody,                 releaseNothing) \
    KIND(Signature,                             SignatureAttribute,              Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   readSignature,              releaseNothing) \
    KIND(Record,                                RecordAttribute,                 Record, ON_CLASS,                                                         readRecord,                 releaseRecord) \
    KIND(SourceDebugExtension,                  SourceDebugExtensionAttribute,   Inline, ON_CLASS,                                                         readSourceDebugExtension,   releaseNothing) \
    KIND(LocalVariableTypeTable,                LocalVariableTypeTableAttribute, Record, ON_CODE,                                                          readLocalVariableTypeTable, releaseNothing) \
    KIND(Deprecated,                            NoBody,                          None,   ON_CLASS | ON_FIELD | ON_METHOD,                                  readNoBody,                 releaseNothing) \
    KIND(RuntimeVisibleAnnotations,             AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   readAnnotations,            releaseNothing) \
    KIND(RuntimeInvisibleAnnotations,           AnnotationsAttribute,            Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_COMPONENT,                   readAnnotations,            releaseNothing) \
    KIND(RuntimeVisibleParameterAnnotations,    ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                                        readParameterAnnotations,   releaseNothing) \
    KIND(RuntimeInvisibleParameterAnnotations,  ParameterAnnotationsAttribute,   Inline, ON_METHOD,                                                        readParameterAnnotations,   releaseNothing) \
    KIND(RuntimeVisibleTypeAnnotations,         TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT,         readTypeAnnotations,        releaseNothing) \
    KIND(RuntimeInvisibleTypeAnnotations,       TypeAnnotationsAttribute,        Inline, ON_CLASS | ON_FIELD | ON_METHOD | ON_CODE | ON_COMPONENT,         readTypeAnnotations,        releaseNothing) \
    KIND(AnnotationDefault,                     AnnotationDefaultAttribute,      Inline, ON_METHOD,                                                        readAnnotationDefault,      releaseNothing) \
    KIND(MethodParameters,                      MethodParametersAttribute,       Record, ON_METHOD,                                                        readMethodParameters,       releaseNothing) \
    KIND(Module,                                ModuleAttribute,                 Inline, ON_CLASS,                                                         readModule,                 releaseNothing) \
    KIND(ModulePackages,                        ModulePackagesAttribute,         Record, ON_CLASS,                                                         readModulePackages,         releaseNothing) \
    KIND(ModuleMainClass,                       ModuleMainClassAttribute,        Inline, ON_CLASS,                                                         readModuleMainClass,        releaseNothing)
// clang-format on
