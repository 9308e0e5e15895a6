#!/usr/bin/env python3
"""Writes float_text_cases.inc: texts of doubles as CPython 3.11 writes them, and the
doubles CPython's float() reads from decimal texts.

The doubles: sampled bit patterns over the whole range, the subnormal edge, every power of
ten from 1e-25 to 1e25 (with both neighbours where a neighbour's shortest text is long),
hand-picked ties and constants, and sampled short decimals.  The texts read back: each of the
first READ_COUNT doubles to 10 and to 26 significant digits, then texts at the edges of
rounding, underflow and overflow.  Run: python3 float_text_cases.py > float_text_cases.inc
"""
import math
import struct
import sys

SAMPLED_BITS = [
    0xd1a6e55e9b9b1325, 0x566bf9d7c55a45f8, 0xcf0c26ef4243ed52, 0x5d96cf7f265beda9, 0xc1d77cffb7decc0c,
    0x5e6a0a2edd70e34d, 0x0463513755ac0ecd, 0xb37523a53b4a3ee2, 0x4de45321ad915a36, 0x9823beb1e6ba3ad7,
    0xdd4eabbd1fcfb980, 0x683447c10cc8af11, 0xbfb637dd5bae2d26, 0xaed09b824ca87fc2, 0x158d003d9a0b2361,
    0x1ff135342e825ce1, 0x33f5f28807f0cbd4, 0x00d9f4ad53a2f2b6, 0x4cc346363c234038, 0xd330a5494d14cf1a,
    0x668dc8f46a423cf9, 0xd178403035c9a8c4, 0x765890e0f94855d0, 0xaf5d8bb09f2e9ea4, 0xa9dfdec6baecde5b,
    0x699f071a5fd8e665, 0xf82d5644ef7d9967, 0xfdfb462fd6fad8db, 0xdb18bd763f20134c, 0x0e46c215b5fa5b0c,
    0xbf416c30f1f0742a, 0x422acab59248b974, 0x476354b65ed08d6b, 0x3a7cfb366088155f, 0x37c990fad57dcafd,
    0x26ad41ef88c279d9, 0x6dbb8cb8ef65ed78, 0x0e0bc896afbec9a6, 0xdd63d2a5d1764460, 0xda0aea0eaa72870b,
    0x07bda21c604af42a, 0xd17737815438a5b5, 0xeee45145f585675f, 0x84d0c3f0b2e73ae0, 0x5c80f9be67fd4c1e,
    0xaa5bf36518677db7, 0xea394aba6a42ed19, 0x70faf36fb78eda4f, 0xca1ab21554c6c4b3, 0x0f4bf777e1030fe1,
    0x908a3e291dd257d5, 0x2e0126319a72180d, 0xfed5ce26af1ac6da, 0xcc31d7b90ff191f0, 0xf768f221a91b4e9d,
    0x4a66b263ab8474cc, 0xc689c846b6b81ec6, 0x535f2002b9f7f89e, 0x355cca5db3c7b88e, 0x857ce06bf9a21be1,
    0x02c89680e98c5884, 0xd6442260559d7e79, 0x0473b8248ac03649, 0x3cc89b41f339a684, 0xd68c20053f91ed95,
    0x5f4e45815c00d3d2, 0x86f4f14cc599fac7, 0xd2e06b36b9ea43d4, 0xb2a57e606d09cf94, 0x8d1eac030bab1534,
    0x25609be3c444a62e, 0xed20eb98ea70df2d, 0x133945bae4114d10, 0x40ba6f09be38fcbb, 0xd31f0231deef4351,
    0xc8fd442ec56309d2, 0x0286ecec43432c6b, 0xbbb458d39fd583eb, 0x43e94334742de49b, 0xf6bd8eca9f374cd6,
    0x2293d03e9e6024cd, 0x3d0d125a162d85c6, 0xf2e25394dbda118b, 0x59227301507a4f34, 0x77a22873705bdd12,
    0x0c67a2cb603c1616, 0x498e0b0d13f8bb73, 0x2875a2d038ccde1e, 0xe6160abb7e3b9a59, 0x9d411e83fb7eca2f,
    0x6965c425b110d30a, 0x2f2a44422f862cec, 0x9f61d62f48f8f164, 0xbdef9f4b0ecb476f, 0xd2e83592e220532f,
    0xe655f6aa8e18a60e, 0xf4116bb4f69ceaf6, 0xb49fe4dd0d2671ef, 0xcca243377202aed9, 0xcde055b6c1e6c246,
    0x55ed4a06caf735c5, 0xb1b0b480ac7a0c5d, 0x12400dfacf737131, 0x5f17603f600fb75e, 0x6a2a4face3cfe64c,
    0xf1ab87be190afbe8, 0x49a7a58cb216749a, 0x5c6cf0c200ae623f, 0x3173f9f7b59ecf10, 0x37848b772ac954c3,
    0x25c8e40952a69ac0, 0xe345c182ead5c02a, 0xc55cd6e0683d063f, 0xbea75defe8cbb19d, 0xdad51d4e98dc6d62,
    0x58c0d341131d9da7, 0x517f1efe987474ab, 0xcad8f6bd6ceebb95, 0x46978debe82ce7ff, 0x9f3c55481454929e
]
SUBNORMAL_EDGE = [5e-324, -5e-324, 1e-323, 2.225073858507201e-308, 2.2250738585072014e-308, 4.94e-322]
SAMPLED_SUBNORMAL_BITS = [
    0x0000a8e9fecdeeb7, 0x00092a7469e00599, 0x0008a356798bf36c, 0x000b849aa377cf5a, 0x0004c7da4c7497b8,
    0x0003eccec900bbc0, 0x000b44ac6a435a0e, 0x0002996b8ae407f6, 0x000ec073d92a2829, 0x000e19cf16c60a7f
]
NEIGHBOURED_POWERS = {-6, -5, -4, -1, 0, 1, 15, 16, 17, 22, 23}
FURTHER_POWERS = [1e-308, 1e-307, 1e100, 1e300, 1e308]
HAND_PICKED = [
    0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1.005, 1.115, 0.0625, 99.96, 999.95, 9.9995, 0.00012345, 1234567.0,
    123456.0, 1000000000000000.5, 9007199254740992.0, 9007199254740994.0, 9.223372036854776e+18,
    1.8446744073709552e+19, 0.3333333333333333, 0.6666666666666666, 3.141592653589793, 2.718281828459045,
    -3.141592653589793, 1.7976931348623157e+308, -1.7976931348623157e+308, 0.2, 0.3, 0.7, 123.45,
    1.2345678901234567e+19, 5e-05, 0.00015, 0.000125, 4.35, 8.345, 0.045, 3.0000000000000004e-05,
    6.02214076e+23, 6.62607015e-34
]
SAMPLED_DECIMALS = [
    -2218181131.274, -68529.288614, -134022208422.1, 4540488715.29417, 8e-06, 18502588.2806703, 2792318765.0,
    -0.786629, -0.018349, 105.43675, -71028.8855, -0.1387, -0.06144, -4004.0, 730871.2, -166.7327,
    -58185464.75524595, -63772599920.77793, 119902812474.0689, -9.4e-07, -0.0994, 7.35551, -0.0064536,
    -0.0007992, -7930683455.52632, -362499970.9, 587041731661.5281, -1.0, -70697.8906, -0.0084978,
    -55426063.28, -38594.301, -0.002, 3.0, -879329555.0, -44334942940.0172, 0.12, -58703.241144, -5980.814,
    -0.01, -0.00801, -0.0008335, -22365063244.0, -0.0019309, 0.007548, -9671907384.47, -766.335,
    -948208806591.0, -55707057337.0, -1e-06
]
SIG_DIGITS = [0, 1, 3, 6, 10, 17, 21]
READ_COUNT = 150
READ_EDGES = ["9007199254740993", "9007199254740995", "2.4703282292062327e-324", "2.4703282292062328e-324",
              "1.7976931348623158e308", "1.7976931348623159e308", "0.1000000000000000055511151231257827",
              "0.1000000000000000055511151231257828", "1e-400", "1e400", "123456789012345678901234567890e-10",
              "0." + "0" * 300 + "1", "1" + "0" * 400 + "e-400", "2.2250738585072011e-308",
              "4.9406564584124654e-324"]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def bits_of(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def doubles():
    xs = [from_bits(b) for b in SAMPLED_BITS] + SUBNORMAL_EDGE + [from_bits(b) for b in SAMPLED_SUBNORMAL_BITS]
    for e in range(-25, 26):
        p = float("1e%d" % e)
        xs.append(p)
        if e in NEIGHBOURED_POWERS:
            xs += [math.nextafter(p, 0.0), math.nextafter(p, math.inf)]
    return xs + FURTHER_POWERS + HAND_PICKED + SAMPLED_DECIMALS


def main():
    out = sys.stdout
    out.write("""// Texts of doubles as CPython 3.11 writes them (float_text_cases.py writes it):
// repr(x) and format(x, ".{n}g") for n = 0, 1, 3, 6, 10, 17, 21.
struct FloatTextCase {
  uint64_t bits;
  const char* repr;
  const char* sig[7];
};
constexpr unsigned kSigDigits[7] = {0, 1, 3, 6, 10, 17, 21};
const FloatTextCase kFloatTextCases[] = {
""")
    xs = doubles()
    for x in xs:
        sig = ", ".join('"%s"' % format(x, ".%dg" % n) for n in SIG_DIGITS)
        out.write('    {0x%016xULL, "%r", {%s}},\n' % (bits_of(x), x, sig))
    out.write("""};

// Decimal texts and the bits of the double CPython 3.11 float() reads from them.
struct FloatReadCase {
  const char* text;
  uint64_t bits;
};
const FloatReadCase kFloatReadCases[] = {
""")
    texts = [t for x in xs[:READ_COUNT] for t in (format(x, ".10g"), format(x, ".25e"))] + READ_EDGES
    for t in texts:
        out.write('    {"%s", 0x%016xULL},\n' % (t, bits_of(float(t))))
    out.write("};\n")


if __name__ == "__main__":
    main()
