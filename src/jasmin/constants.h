// Constant operands as the assembler listing writes them (ldc, ldc_w, ldc2_w and the value
// of .field): in forms the assembler reads back as the same constant. Each printer takes the
// constant's values; the entry points by index resolve it once.
#pragma once
#include "reader/classfile.h"
#include "render/javafloat.h"
#include "view/constant.h"
#include "view/context.h"

namespace tessor {

// Float and Double constants as Java writes them (1.0, 3.1415927, 1.0E10), infinities and
// NaN as the assembler's words; a Class constant as its stored internal name
// (java/lang/String, [Ljava/lang/String;); every other kind as render/constant_text.h
// writes it.
void showConstant_jasmin(const PrinterContext& cx, const ConstantView& v);
void showConstant_jasmin(const PrinterContext& cx, u2 index);

// A floating value as the assembler reads it back: a finite one as Java writes it,
// infinities and NaN as the assembler's words ("+FloatInfinity", "-FloatInfinity",
// "+FloatNaN", and the Double ones). A NaN's payload cannot be written, so every NaN is the
// one word.
JavaNumberText jasminFloatText(float v);
JavaNumberText jasminDoubleText(double v);

// True when the constant is a float or double NaN of other bits than the assembler writes
// for its NaN words (0x7FC00000, 0x7FF8000000000000): its payload is lost.
bool lostNaNPayload_jasmin(const ConstantView& v);
bool lostNaNPayload_jasmin(const PrinterContext& cx, u2 index);
// "NaN payload 0x7F800001": the constant's bits, 8 or 16 hexadecimal digits.
void showNaNPayload_jasmin(const PrinterContext& cx, const ConstantView& v);
void showNaNPayload_jasmin(const PrinterContext& cx, u2 index);

} // namespace tessor
