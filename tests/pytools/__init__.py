"""The Python side of the test tools: what the checks, the fixture generators and the benchmarks
share.

    classfile  reads a class file: constant pool, members, attributes and their bodies
    javap      reads javap's output: classes, constant pool, members, code and sections
    writer     writes class files: a constant pool, members, attributes, whole files
    cache      folders made once and used again, kept under a key of what they were made from
    jdks       the JDKs under /usr/lib/jvm and the cache folders of their classes

A script puts the folder above this package (tests/) on sys.path and imports from here:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    from pytools import classfile
"""
