// The default listing's section of each attribute kind: a row per kind of the reader's table
// (reader/attribute_table.h), in its order. A section is void section(const ListingContext& cx, const
// Attribute&, SectionLines&, int indent), or a function of the record instead of the attribute;
// noSection for the early kinds, which have places of their own in the listing. A kind without
// its row leaves a case cx.out of the listing's switch over kinds, which fails the build.
#pragma once

// clang-format off
#define TESSOR_LISTING_SECTIONS(SECTION)                                                            \
    SECTION(SourceFile,                            noSection) \
    SECTION(ConstantValue,                         noSection) \
    SECTION(Code,                                  noSection) \
    SECTION(Exceptions,                            noSection) \
    SECTION(LineNumberTable,                       noSection) \
    SECTION(LocalVariableTable,                    noSection) \
    SECTION(StackMapTable,                         showStackMapTable) \
    SECTION(BootstrapMethods,                      showBootstrapMethods) \
    SECTION(NestHost,                              showNestHost) \
    SECTION(NestMembers,                           showNestMembers) \
    SECTION(PermittedSubclasses,                   showPermittedSubclasses) \
    SECTION(InnerClasses,                          showInnerClasses) \
    SECTION(EnclosingMethod,                       showEnclosingMethod) \
    SECTION(Synthetic,                             showMark) \
    SECTION(Signature,                             showSignature) \
    SECTION(Record,                                showRecord) \
    SECTION(SourceDebugExtension,                  showSourceDebugExtension) \
    SECTION(LocalVariableTypeTable,                showLocalVariableTypeTable) \
    SECTION(Deprecated,                            showMark) \
    SECTION(RuntimeVisibleAnnotations,             showAnnotationAttribute) \
    SECTION(RuntimeInvisibleAnnotations,           showAnnotationAttribute) \
    SECTION(RuntimeVisibleParameterAnnotations,    showAnnotationAttribute) \
    SECTION(RuntimeInvisibleParameterAnnotations,  showAnnotationAttribute) \
    SECTION(RuntimeVisibleTypeAnnotations,         showAnnotationAttribute) \
    SECTION(RuntimeInvisibleTypeAnnotations,       showAnnotationAttribute) \
    SECTION(AnnotationDefault,                     showAnnotationAttribute) \
    SECTION(MethodParameters,                      showMethodParameters) \
    SECTION(Module,                                showModule) \
    SECTION(ModulePackages,                        showModulePackages) \
    SECTION(ModuleMainClass,                       showModuleMainClass)
// clang-format on
