#!/usr/bin/env python3
"""The sandbox's folders include only downward: a file of one folder includes headers of its own
folder and of the folders before it in the order sandbox/CMakeLists.txt links them, never of a
later one. Linking in that order catches a call back up, but not a header's inline code or
types; this catches those. Its top holds only the program's own two sources.

Usage: tests/sandbox_layers_test.py [SANDBOX_DIR]
"""
import os
import re
import sys
import tempfile
import unittest

SANDBOX = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "sandbox")
TOP_SOURCES = {"main.cpp", "HostServices.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"sandbox/([^/"]+)/[^"]+"', re.MULTILINE)


def layer_order(sandbox):
    """The folders, lowest first, as the build links them."""
    with open(os.path.join(sandbox, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"^set\(sandbox_layers ([^)]*)\)", cmake.read(), re.MULTILINE)
    if found is None:
        raise ValueError("sandbox/CMakeLists.txt sets no sandbox_layers")
    return found.group(1).split()


def problems(sandbox):
    """One line per include that runs back up, or per source file out of place."""
    layers = layer_order(sandbox)
    rank = {layer: index for index, layer in enumerate(layers)}
    found = []
    for name in sorted(os.listdir(sandbox)):
        if name.endswith((".cpp", ".h")) and name not in TOP_SOURCES:
            found.append("sandbox/%s: a source at the top, in no folder" % name)
    for layer in layers:
        folder = os.path.join(sandbox, layer)
        if not os.path.isdir(folder):
            found.append("sandbox/%s: a folder the build links but that is missing" % layer)
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if included not in rank:
                    found.append("sandbox/%s/%s includes from sandbox/%s, which is no folder of the sandbox"
                                 % (layer, name, included))
                elif rank[included] > rank[layer]:
                    found.append("sandbox/%s/%s includes from sandbox/%s, which comes after %s"
                                 % (layer, name, included, layer))
    return found


class LayersTest(unittest.TestCase):
    def test_the_sandbox_includes_only_downward(self):
        self.assertEqual(problems(SANDBOX), [])

    def test_an_include_back_up_is_caught(self):
        cases = [
            ("store", "sandbox/window/ClientWindow.h", "sandbox/store/Thing.cpp includes from sandbox/window"),
            ("base", "sandbox/mail/MailDate.h", "sandbox/base/Thing.cpp includes from sandbox/mail"),
            ("mail", "sandbox/nowhere/Lost.h", "which is no folder of the sandbox"),
        ]
        for layer, include, expected in cases:
            with self.subTest(include=include), tempfile.TemporaryDirectory() as root:
                with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as cmake:
                    cmake.write("set(sandbox_layers base mail store window)\n")
                for folder in ("base", "mail", "store", "window"):
                    os.mkdir(os.path.join(root, folder))
                with open(os.path.join(root, layer, "Thing.cpp"), "w", encoding="utf-8") as source:
                    source.write('#include "sandbox/base/Handles.h"\n#include "%s"\n' % include)
                found = problems(root)
                self.assertEqual(len(found), 1, found)
                self.assertIn(expected, found[0])

    def test_a_source_at_the_top_is_caught(self):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "CMakeLists.txt"), "w", encoding="utf-8") as cmake:
                cmake.write("set(sandbox_layers base)\n")
            os.mkdir(os.path.join(root, "base"))
            for name in ("main.cpp", "HostServices.cpp", "Stray.cpp"):
                open(os.path.join(root, name), "w").close()
            self.assertEqual(problems(root), ["sandbox/Stray.cpp: a source at the top, in no folder"])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SANDBOX = sys.argv.pop(1)
    unittest.main()
