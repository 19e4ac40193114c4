#!/usr/bin/env python3
"""The folders of platform/ stand in layers and each keeps to its own toolkits.

Reads every source file under platform/ and fails when
- a source file stands directly in platform/, or in a folder the table below does not know;
- a file includes a header of a folder above its own or beside it (its own folder and the ones
  below are fine), or anything of shared/, engine/ or tools/;
- a file includes a toolkit header its folder does not link.
With --self-test it first checks that a small tree with one fault of each kind is refused.
"""
import os
import re
import sys
import tempfile

# folder: (layer, toolkits it may include). A folder includes only its own and lower layers.
FOLDERS = {
    "base": (0, set()),
    "qt": (1, {"Qt", "xcb"}),
    "picture": (2, {"Qt", "libjpeg"}),
    "ui": (3, {"Qt", "xcb"}),
    "media": (4, {"Qt", "SDL", "FFmpeg", "libcdio"}),
    "net": (4, {"Qt"}),
    "testsupport": (5, {"Qt", "libjpeg", "FFmpeg"}),
}
# Build files, not sources, may stand directly in platform/.
TOP_LEVEL_FILES = {"CMakeLists.txt", "fence.cmake"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
OUTSIDE = ("shared/", "engine/", "tools/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def toolkit_of(name):
    first = name.split("/")[0]
    if re.match(r"Q[A-Z]", first) or first in ("qt5", "qt6"):
        return "Qt"
    if first.startswith("SDL"):
        return "SDL"
    if first == "xcb":
        return "xcb"
    if first == "cdio":
        return "libcdio"
    if first.startswith(("libav", "libsw")):
        return "FFmpeg"
    if name in ("jpeglib.h", "jerror.h", "jmorecfg.h", "jconfig.h"):
        return "libjpeg"
    return None


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def faults_of(platform_root):
    faults = []
    for dirpath, _, files in os.walk(platform_root):
        rel_dir = os.path.relpath(dirpath, platform_root)
        for name in sorted(files):
            rel = name if rel_dir == "." else os.path.join(rel_dir, name)
            if rel_dir == ".":
                if name not in TOP_LEVEL_FILES:
                    faults.append("platform/%s stands directly in platform/" % rel)
                continue
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            folder = rel.split(os.sep)[0]
            if folder not in FOLDERS:
                faults.append("platform/%s is in a folder with no layer" % rel)
                continue
            layer, toolkits = FOLDERS[folder]
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                text = strip_comments(f.read())
            for _, header in INCLUDE.findall(text):
                where = "platform/%s includes %s" % (rel, header)
                if header.startswith(OUTSIDE):
                    faults.append(where + ": platform/ includes nothing of shared/, engine/ or tools/")
                elif header.startswith("platform/"):
                    parts = header.split("/")
                    other = parts[1] if len(parts) > 2 else None
                    if other not in FOLDERS:
                        faults.append(where + ": no such folder of platform/")
                    elif other != folder and FOLDERS[other][0] >= layer:
                        faults.append(where + ": %s is not below %s" % (other, folder))
                else:
                    kit = toolkit_of(header)
                    if kit and kit not in toolkits:
                        faults.append(where + ": %s does not link %s" % (folder, kit))
    return faults


def self_test():
    """A tree with one fault of each kind beside sound files: each fault found, nothing else."""
    tree = {
        "CMakeLists.txt": "",
        "stray.cpp": "",
        "odd/thing.cpp": "",
        "base/a.h": '#include <string>\n#include "platform/base/b.h"\n',
        "base/b.cpp": '#include "platform/ui/forms.h"\n',
        "base/c.cpp": "#include <QString>\n",
        "base/d.cpp": '// #include "platform/ui/forms.h" in a comment does not count\n',
        "ui/forms.cpp": '#include <QWidget>\n#include "platform/picture/graphics.h"\n#include "shared/x.h"\n',
        "media/m.cpp": '#include <SDL.h>\n#include "platform/net/http.h"\n#include "platform/ui/forms.h"\n',
        "picture/p.cpp": "#include <SDL2/SDL.h>\n",
    }
    want = {
        "platform/stray.cpp stands directly",
        "platform/odd/thing.cpp is in a folder",
        "platform/base/b.cpp includes platform/ui/forms.h",
        "platform/base/c.cpp includes QString",
        "platform/ui/forms.cpp includes shared/x.h",
        "platform/media/m.cpp includes platform/net/http.h",
        "platform/picture/p.cpp includes SDL2/SDL.h",
    }
    with tempfile.TemporaryDirectory(prefix="vesk-layers-") as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        found = faults_of(root)
    missed = [w for w in want if not any(f.startswith(w) for f in found)]
    extra = [f for f in found if not any(f.startswith(w) for w in want)]
    for m in missed:
        print("SELF-TEST missed:", m)
    for e in extra:
        print("SELF-TEST wrongly refused:", e)
    return not missed and not extra


def main():
    args = sys.argv[1:]
    if args and args[0] == "--self-test":
        if not self_test():
            return 1
        args = args[1:]
    faults = faults_of(os.path.join(args[0], "platform"))
    for line in faults:
        print("FAIL", line)
    if not faults:
        print("ok  platform/ stands in layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
