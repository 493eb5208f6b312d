// The example class that the README's quick start lists.
public class Hello {
    public static final int MAX = 10;

    public static void main(String[] args) {
        for (int i = 0; i < MAX; i++) {
            System.out.println(describe(i));
        }
    }

    static String describe(int n) {
        switch (n) {
        case 0: return "zero";
        case 1: return "one";
        default: return "many";
        }
    }
}
