#!/usr/bin/env python3
"""Writes ScalarPowerTables.h, the tables of scalarPower (ScalarPower.cpp), from 60-digit
arithmetic (mpmath). Rerun only to change the tables' layout; the recorded powers
(ScalarPowerT.cpp) must not change."""
import pathlib
import struct

import mpmath as mp

mp.mp.dps = 60
LOG_BITS = 8  # 256 intervals of the mantissa
INVERSE_BITS = 9  # significant bits of each interval's inverse: m * inverse - 1 is exact
EXP_BITS = 8  # 2^(j/256)
OFFSET = 0x3FE6A00000000000  # intervals of m in [0.70703125, 1.4140625)


def as_double(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def nearest_double(v):
    return float(mp.mpf(v))


def split(v):
    """v as a double-double: the nearest double and the nearest double to the rest."""
    high = nearest_double(v)
    return high, nearest_double(v - mp.mpf(high))


def short(v, bits):
    """v rounded to `bits` significant bits."""
    exponent = int(mp.floor(mp.log(abs(v), 2)))
    scale = mp.mpf(2) ** (bits - 1 - exponent)
    return float(mp.nint(v * scale) / scale)


low_bits = 52 - LOG_BITS
log_rows, largest_r = [], mp.mpf(0)
for i in range(1 << LOG_BITS):
    first = as_double(OFFSET + (i << low_bits))
    last = as_double(OFFSET + ((i + 1) << low_bits) - 1)
    inverse = short(2 / (mp.mpf(first) + mp.mpf(last)), INVERSE_BITS)
    # The two intervals beside 1 keep r = m - 1, so that log x keeps its relative
    # accuracy however near 1 x is.
    if first == 1.0 or as_double(OFFSET + ((i + 1) << low_bits)) == 1.0:
        inverse = 1.0
    largest_r = max(largest_r, abs(mp.mpf(first) * inverse - 1), abs(mp.mpf(last) * inverse - 1))
    high, low = split(-mp.log(mp.mpf(inverse)))
    log_rows.append((inverse, high, low))
assert largest_r < mp.mpf(2) ** -8, largest_r

exp_rows = [split(mp.mpf(2) ** (mp.mpf(j) / (1 << EXP_BITS))) for j in range(1 << EXP_BITS)]

text = f"""// Written by ScalarPowerTables.py; do not edit.
// Interval i of the mantissa m in [0.70703125, 1.4140625): a {INVERSE_BITS}-bit inverse c of its
// middle and -log(c) as a double-double (|m c - 1| < {float(largest_r):.5f}). Then 2^(j/256) as a
// double-double.
#pragma once

namespace zt::scalar_power_tables {{

inline constexpr int kLogBits = {LOG_BITS};
inline constexpr int kExpBits = {EXP_BITS};
inline constexpr unsigned long long kLogOffset = 0x{OFFSET:016X}ULL;

struct LogRow
{{
    double inverse, logHigh, logLow;
}};

struct ExpRow
{{
    double high, low;
}};

inline constexpr LogRow kLog[{1 << LOG_BITS}] = {{
""" + "".join(f"    {{{a.hex()}, {b.hex()}, {c.hex()}}},\n" for a, b, c in log_rows) + f"""}};

inline constexpr ExpRow kExp[{1 << EXP_BITS}] = {{
""" + "".join(f"    {{{a.hex()}, {b.hex()}}},\n" for a, b in exp_rows) + """};

} // namespace zt::scalar_power_tables
"""
pathlib.Path(__file__).with_name("ScalarPowerTables.h").write_text(text)
print("largest |r|:", float(largest_r), "= 2^", float(mp.log(largest_r, 2)))
