public abstract class Node {
    interface Visitor { void visit(Node n); }
    static class Leaf extends Node {
        final byte b; final short s; final boolean z;
        Leaf(byte b, short s, boolean z) { this.b = b; this.s = s; this.z = z; }
        void accept(Visitor v) { v.visit(this); }
    }
    abstract void accept(Visitor v);
    static long mix(long a, int b) {
        long r = a;
        r ^= (r << 13) | (b >>> 3);
        r += Long.MAX_VALUE - Integer.MIN_VALUE;
        return r % 1000003L;
    }
}
