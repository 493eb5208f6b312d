// Writes the table that javafloat_test.cpp checks: Float.toString and Double.toString of edge
// values and of pseudo-random ones (fixed seed), one row per value: "f" or "d", the bit
// pattern in hexadecimal, the text. Run with JDK 19 or later (the shortest-decimal algorithm):
//   java JavaFloatTable.java > javafloat.txt
import java.util.LinkedHashSet;
import java.util.Set;
import java.util.SplittableRandom;

public class JavaFloatTable {
    static final Set<Integer> floats = new LinkedHashSet<>();
    static final Set<Long> doubles = new LinkedHashSet<>();

    static void f(float v) {
        floats.add(Float.floatToRawIntBits(v));
        floats.add(Float.floatToRawIntBits(Math.nextUp(v)));
        floats.add(Float.floatToRawIntBits(Math.nextDown(v)));
    }

    static void d(double v) {
        doubles.add(Double.doubleToRawLongBits(v));
        doubles.add(Double.doubleToRawLongBits(Math.nextUp(v)));
        doubles.add(Double.doubleToRawLongBits(Math.nextDown(v)));
    }

    public static void main(String[] args) {
        float[] fe = {0f, -0f, 1f, -1f, (float) Math.PI, 1e10f, 0.1f, 1e-5f, 1e-3f, 1e7f, 0.5f,
                      Float.MIN_VALUE, Float.MIN_NORMAL, Float.MAX_VALUE, 2e-3f, 9999999f,
                      Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.NaN, 123456.0f};
        for (float v : fe) { f(v); f(-v); }
        double[] de = {0d, -0d, 1d, -1d, Math.PI, Math.E, 1e10, 0.1, 1e-5, 1e-3, 1e7, 2.5, 123456.0,
                       1234567.0, 0.0001, Double.MIN_VALUE, Double.MIN_NORMAL, Double.MAX_VALUE,
                       2e23, 9007199254740993.0, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
                       Double.NaN};
        for (double v : de) { d(v); d(-v); }
        floats.add(0x7fc00001); floats.add(0xffc00000); floats.add(0x7f800001);
        doubles.add(0x7ff8000000000001L); doubles.add(0xfff8000000000000L);
        for (int e = -149; e <= 127; e++) f((float) Math.scalb(1.0, e));
        for (int e = -1074; e <= 1023; e++) d(Math.scalb(1.0, e));
        for (int e = -45; e <= 38; e++) f(Float.parseFloat("1e" + e));
        for (int e = -324; e <= 308; e++) d(Double.parseDouble("1e" + e));
        SplittableRandom r = new SplittableRandom(20261222L);
        for (int i = 0; i < 5000; i++) floats.add(r.nextInt());
        for (int i = 0; i < 5000; i++) doubles.add(r.nextLong());
        // Values of few digits, where one- and two-digit decimals compete.
        for (int i = 0; i < 2500; i++) {
            int digits = 1 + r.nextInt(99);
            int e = r.nextInt(-50, 40);
            floats.add(Float.floatToRawIntBits(Float.parseFloat(digits + "e" + e)));
            doubles.add(Double.doubleToRawLongBits(Double.parseDouble(digits + "e" + r.nextInt(-330, 309))));
        }
        // The plain range, 10^-3 to 10^7, and around it.
        for (int i = 0; i < 2500; i++) {
            floats.add(Float.floatToRawIntBits((float) Math.scalb(1.0 + r.nextDouble(), r.nextInt(-14, 28))));
            doubles.add(Double.doubleToRawLongBits(Math.scalb(1.0 + r.nextDouble(), r.nextInt(-14, 28))));
        }
        StringBuilder out = new StringBuilder();
        for (int bits : floats)
            out.append(String.format("f %08x %s%n", bits, Float.toString(Float.intBitsToFloat(bits))));
        for (long bits : doubles)
            out.append(String.format("d %016x %s%n", bits, Double.toString(Double.longBitsToDouble(bits))));
        System.out.print(out);
    }
}
