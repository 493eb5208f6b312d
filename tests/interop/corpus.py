#!/usr/bin/env python3
"""Build the interop corpus: every distinct class file found in the system's jars.

Each class file (deduplicated by content hash) is written to
    DIR/readable/<hash>.class   when its constant pool uses only tags 1 to 12
    DIR/newer/<hash>.class      otherwise (tags 15 to 20, or unknown ones)
and DIR/index.tsv lists hash, kind, jar and member name of every class.

Usage:
    corpus.py [--dir DIR] [--jars DIR ...] build      extract (reuses a corpus of the same jars)
    corpus.py [--dir DIR] list [readable|newer|all]   print the paths, one a line
    corpus.py [--dir DIR] stats                       print the counts
    corpus.py [--dir DIR] dir                         print DIR

DIR defaults to $TESSOR_CORPUS, else the folder corpus of the cache folder (pytools/cache.py:
$TESSOR_CACHE, else $XDG_CACHE_HOME/tessor or ~/.cache/tessor). A corpus is kept under a key
of the jars it was made from (their paths, sizes and modification times) and of its layout;
when the key differs it is made anew, beside the old one, which it then replaces.
From Python:  import corpus; corpus.readable_files(dir)  gives the sorted paths.
"""
import hashlib
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pytools import cache, classfile  # noqa: E402

DEFAULT_JAR_DIRS = ["/usr/share/java"]
# What goes where in a corpus: a change to the layout, or to which classes count as readable,
# changes this, and every corpus is made anew. (The cache is shared by every checkout on the
# machine, so the key names the layout, not the code of one checkout.)
LAYOUT = "corpus 2: readable/ (pool tags 1 to 12), newer/, index.tsv"
# What a corpus folder held before it had a key file.
OLD_LAYOUT = ("readable", "newer", "index.tsv", ".complete")


def default_dir():
    if os.environ.get("TESSOR_CORPUS"):
        return os.environ["TESSOR_CORPUS"]
    return os.path.join(cache.root(), "corpus")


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


def key_of(jars, jar_dirs):
    """What a corpus is made from: its layout, the jar folders searched and the jars found, each
    with its size and modification time."""
    lines = [LAYOUT, "the jars under %s" % ", ".join(os.path.abspath(d) for d in jar_dirs)]
    lines += [cache.file_key(j) for j in jars]
    return "\n".join(lines)


def build(cdir, jar_dirs, quiet=False):
    """Makes cdir the corpus of the jars under jar_dirs, unless it is that already."""
    jars = find_jars(jar_dirs)
    key = key_of(jars, jar_dirs)
    if cache.current(cdir, key):
        if not quiet:
            print("corpus: reusing %s" % cdir, file=sys.stderr)
        return
    if not quiet and os.path.exists(cdir):
        print("corpus: %s was made from other jars, in another layout, or not to the end: making it anew" % cdir,
              file=sys.stderr)
    cache.make(cdir, key, lambda work: fill(work, cdir, jars, quiet), replaceable=OLD_LAYOUT)


def fill(work, cdir, jars, quiet):
    """Writes the corpus of jars into the empty folder work, which becomes cdir."""
    for kind in ("readable", "newer"):
        os.makedirs(os.path.join(work, kind))
    jar_hashes = set()
    seen = {}
    rows = []
    for jar in jars:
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
                with open(os.path.join(work, kind, h + ".class"), "wb") as out:
                    out.write(data)
                rows.append("%s\t%s\t%s\t%s" % (h, kind, jar, info.filename))
    with open(os.path.join(work, "index.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")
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
    if cmd == "dir":
        print(cdir)
        return 0
    if cmd == "stats":
        r, n = len(files(cdir, "readable")), len(files(cdir, "newer"))
        print("classes %d  readable %d  newer %d" % (r + n, r, n))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
