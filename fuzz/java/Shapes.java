import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

public class Shapes implements Comparable<Shapes> {
    public static final int SIDES = 4;
    public static final long BIG = 1234567890123L;
    public static final double PI = 3.14159;
    public static final float HALF = 0.5f;
    public static final String NAME = "shapes\u00e9\u20ac";
    private final List<String> names = new ArrayList<>();
    protected volatile int[][] grid;
    transient char c = 'x';

    public Shapes(int n) {
        for (int i = 0; i < n; i++) {
            names.add("n" + i);
        }
    }

    public int compareTo(Shapes o) {
        return Integer.compare(names.size(), o.names.size());
    }

    static int classify(int k) {
        switch (k) {
        case 1: return 10;
        case 2: return 20;
        case 3: return 30;
        case 4: return 40;
        default: return -1;
        }
    }

    static int sparse(int k) {
        switch (k) {
        case -1000: return 1;
        case 7: return 2;
        case 100000: return 3;
        default: return 0;
        }
    }

    synchronized double area(double w, long h) throws IOException {
        try {
            if (w < 0) throw new IOException("negative");
            return w * h;
        } catch (IllegalStateException e) {
            return -1;
        } finally {
            grid = new int[3][4];
        }
    }

    static native void nativeCall();

    public static void main(String[] args) {
        Object o = args.length > 0 ? args[0] : null;
        if (o instanceof String) {
            System.out.println(((String) o).length() + classify(2) + sparse(7));
        }
        int big = 0;
        for (int i = 0; i < 300; i++) {
            big += i;
        }
        System.out.println(big);
    }
}
