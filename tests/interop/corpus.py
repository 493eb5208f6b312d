#!/usr/bin/env python3
"""Build the interop corpus: every distinct class file found in the system's jars.

Each class file (deduplicated by content hash) is written to
    DIR/readable/<hash>.class   when its constant pool uses only tags 1 to 12
    DIR/newer/<hash>.class      otherwise (tags 15 to 20, or unknown ones)
and DIR/index.tsv lists hash, kind, jar and member name of every class.

Usage:
    corpus.py [--dir DIR] [--jars DIR ...] build      extract (reuses a complete corpus)
    corpus.py [--dir DIR] list [readable|newer|all]   print the paths, one a line
    corpus.py [--dir DIR] stats                       print the counts

DIR defaults to $TESSOR_CORPUS or $TMPDIR/tessor-corpus (/tmp/tessor-corpus).
From Python:  import corpus; corpus.readable_files(dir)  gives the sorted paths.
"""
import hashlib
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pytools import classfile  # noqa: E402

DEFAULT_JAR_DIRS = ["/usr/share/java"]
DONE_MARK = ".complete"


def default_dir():
    if os.environ.get("TESSOR_CORPUS"):
        return os.environ["TESSOR_CORPUS"]
    return os.path.join(os.environ.get("TMPDIR") or "/tmp", "tessor-corpus")


def classify(data):
    tags, ok = classfile.pool_tags(data)
    if ok and tags <= set(range(1, 13)):
        return "readable"
    return "newer"


def find_jars(dirs):
    seen = set()
    jars = []
    for d in dirs:
        for root, _dirs, files in os.walk(d, followlinks=True):
            for f in sorted(files):
                if not f.endswith(".jar"):
                    continue
                p = os.path.join(root, f)
                try:
                    real = os.path.realpath(p)
                    if real in seen or not os.path.isfile(real):
                        continue
                    seen.add(real)
                    jars.append(real)
                except OSError:
                    continue
    return sorted(jars)


def build(cdir, jar_dirs, quiet=False):
    if os.path.exists(os.path.join(cdir, DONE_MARK)):
        if not quiet:
            print("corpus: reusing %s" % cdir, file=sys.stderr)
        return
    for kind in ("readable", "newer"):
        os.makedirs(os.path.join(cdir, kind), exist_ok=True)
    jar_hashes = set()
    seen = {}
    rows = []
    for jar in find_jars(jar_dirs):
        try:
            with open(jar, "rb") as f:
                h = hashlib.sha1(f.read()).hexdigest()
            if h in jar_hashes:
                continue
            jar_hashes.add(h)
            zf = zipfile.ZipFile(jar)
        except (OSError, zipfile.BadZipFile):
            continue
        with zf:
            for info in zf.infolist():
                if not info.filename.endswith(".class") or info.is_dir():
                    continue
                try:
                    data = zf.read(info)
                except Exception:
                    continue
                h = hashlib.sha1(data).hexdigest()[:20]
                if h in seen:
                    continue
                kind = classify(data)
                seen[h] = kind
                with open(os.path.join(cdir, kind, h + ".class"), "wb") as out:
                    out.write(data)
                rows.append("%s\t%s\t%s\t%s" % (h, kind, jar, info.filename))
    with open(os.path.join(cdir, "index.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(cdir, DONE_MARK), "w") as f:
        f.write("%d\n" % len(rows))
    if not quiet:
        print("corpus: %d jars, %d distinct classes in %s" % (len(jar_hashes), len(rows), cdir),
              file=sys.stderr)


def files(cdir, kind):
    d = os.path.join(cdir, kind)
    if not os.path.isdir(d):
        return []
    return sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".class"))


def readable_files(cdir=None):
    return files(cdir or default_dir(), "readable")


def newer_files(cdir=None):
    return files(cdir or default_dir(), "newer")


def origins(cdir=None):
    """Map hash -> (jar, member name)."""
    res = {}
    p = os.path.join(cdir or default_dir(), "index.tsv")
    if os.path.exists(p):
        with open(p) as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 4:
                    res[parts[0]] = (parts[2], parts[3])
    return res


def main(argv):
    cdir = default_dir()
    jar_dirs = []
    args = []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--dir":
            cdir = argv[i + 1]
            i += 2
        elif a == "--jars":
            jar_dirs.append(argv[i + 1])
            i += 2
        else:
            args.append(a)
            i += 1
    cmd = args[0] if args else "build"
    if cmd == "build":
        build(cdir, jar_dirs or DEFAULT_JAR_DIRS)
        return 0
    if cmd == "list":
        kind = args[1] if len(args) > 1 else "readable"
        kinds = ["readable", "newer"] if kind == "all" else [kind]
        for k in kinds:
            for p in files(cdir, k):
                print(p)
        return 0
    if cmd == "stats":
        r, n = len(files(cdir, "readable")), len(files(cdir, "newer"))
        print("classes %d  readable %d  newer %d" % (r + n, r, n))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
