"""Folders that the checks make once and use again: the classes of the machine's jars, of a
JDK, the listings of a tessor binary. Each is kept under a key that names what it was made from
(the source files with their sizes and times, a binary's hash, the code that made it).

A folder is taken as it is only when its key file holds the same key. The key file is written
last, once everything else is in place, and a new folder is made beside the old one and only
then put in its place: a run that stops half-way never leaves a folder that passes for whole.
"""
import hashlib
import os
import re
import shutil
import tempfile

KEY_FILE = ".key"


def root():
    """Where the caches of the machine's files go: $TESSOR_CACHE, else $XDG_CACHE_HOME/tessor,
    else ~/.cache/tessor."""
    if os.environ.get("TESSOR_CACHE"):
        return os.environ["TESSOR_CACHE"]
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "tessor")


def file_key(path):
    """A line naming a file as it is now: its real path, size and modification time."""
    st = os.stat(path)
    return "%s %d %d" % (os.path.realpath(path), st.st_size, st.st_mtime_ns)


def content_key(path):
    """A line naming a file by its content: its name and SHA-256 (not its folder, so that the
    same code in another checkout makes the same key)."""
    with open(path, "rb") as fh:
        return "%s sha256 %s" % (os.path.basename(path), hashlib.sha256(fh.read()).hexdigest())


def command_keys(name):
    """Lines naming a command on the PATH by its content, and any jar its script names by its
    size and time (a wrapper such as /usr/bin/jasmin runs a jar); empty when it is not there."""
    exe = shutil.which(name)
    if exe is None:
        return []
    lines = [content_key(exe)]
    with open(exe, "rb") as fh:
        head = fh.read(4096)
    if head.startswith(b"#!"):
        for jar in re.findall(rb"/[^\s:\"']+\.jar", head):
            if os.path.exists(jar.decode()):
                lines.append(file_key(jar.decode()))
    return lines


def read_key(folder):
    try:
        with open(os.path.join(folder, KEY_FILE)) as fh:
            return fh.read()
    except OSError:
        return None


def remove_leftovers(folder):
    """Removes the folders that a make() of folder by a process that is gone left beside it."""
    parent, name = os.path.split(os.path.abspath(folder))
    for other in os.listdir(parent):
        m = re.match(r"^%s\.(?:new|old)-(\d+)-" % re.escape(name), other)
        if not m:
            continue
        try:
            os.kill(int(m.group(1)), 0)
        except ProcessLookupError:
            shutil.rmtree(os.path.join(parent, other), ignore_errors=True)
        except OSError:
            pass


def current(folder, key):
    """True when folder holds what key names, whole."""
    return read_key(folder) == (key if key.endswith("\n") else key + "\n")


def make(folder, key, fill, replaceable=()):
    """Makes sure folder holds what fill(path) writes into the empty folder path, made from what
    key names. Returns "reused" when the folder's key is key, else "made" (there was none) or
    "remade" (there was one of another key, or one never finished). Outside the cache folder
    (root()), a folder that is there without a key file is replaced only when it is empty or
    holds nothing but the names in replaceable (the layout an earlier version of its maker
    wrote), so that a folder named by mistake is never removed."""
    key = key if key.endswith("\n") else key + "\n"
    old = read_key(folder)
    if old == key:
        return "reused"
    existed = os.path.lexists(folder)
    parent = os.path.dirname(os.path.abspath(folder))
    ours = os.path.realpath(parent) == os.path.realpath(root())
    if old is None and os.path.isdir(folder) and not ours:
        strangers = set(os.listdir(folder)) - set(replaceable)
        if strangers:
            raise RuntimeError("%s holds %s and no key file: not a cache folder, left as it is"
                               % (folder, ", ".join(sorted(strangers)[:3])))
    os.makedirs(parent, exist_ok=True)
    remove_leftovers(folder)
    work = tempfile.mkdtemp(prefix="%s.new-%d-" % (os.path.basename(folder), os.getpid()), dir=parent)
    try:
        fill(work)
        with open(os.path.join(work, KEY_FILE), "w") as fh:
            fh.write(key)
        if os.path.lexists(folder):
            gone = tempfile.mkdtemp(prefix="%s.old-%d-" % (os.path.basename(folder), os.getpid()), dir=parent)
            try:
                os.rename(folder, os.path.join(gone, "x"))
            except FileNotFoundError:
                pass  # another run took it away, to put its own in its place
            shutil.rmtree(gone, ignore_errors=True)
        try:
            os.rename(work, folder)
        except OSError:
            # another run put a folder there in the meantime: take it if it is as wanted
            if read_key(folder) != key:
                raise
            shutil.rmtree(work, ignore_errors=True)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    return "remade" if existed else "made"
