// Mixed-precision multiply and divide helpers for 32-bit fixed-point arithmetic.
// Each works on the magnitudes of its signed 32-bit operands with a 64-bit unsigned
// intermediate, truncates the quotient or shifted product, keeps the low 32 bits and negates
// them when the operands' signs multiply to negative, so every result rounds toward zero.
// The magnitude of INT32_MIN is taken as 2^31.
#pragma once

#include <cstdint>

// a x b / c. A divisor of 0 is treated as 1 (callers test for it first and substitute 1).
int32_t LongXLongDivLong(int32_t a, int32_t b, int32_t c);
// (a x b) >> 15
int32_t LongXLongSHR15(int32_t a, int32_t b);
// (a x b) >> 24
int32_t LongXLongSHR24(int32_t a, int32_t b);
// (a << 15) / b. A divisor of 0 is treated as 1.
int32_t LongSHL15DivLong(int32_t a, int32_t b);
// (a << 24) / b. A divisor of 0 is treated as 1.
int32_t LongSHL24DivLong(int32_t a, int32_t b);

// The exact signed quotient a x b / c, truncated toward zero, without the 32-bit cut; for
// callers that must tell a result beyond 32 bits from a wrapped one. c = 0 is taken as 1.
int64_t LongXLongDivLong64(int32_t a, int32_t b, int32_t c);
