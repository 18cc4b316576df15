#!/usr/bin/env python3
"""Each layer's library compiles against its own view of the tree: a source of the layer that
includes a header of a higher layer, the window kit below ui/, or a test hook does not build,
while headers of its own layer and the layers below it do.

Usage: check_layer_builds.py BUILD_DIR

Every case compiles a one-line file with the flags of a real source of that library, taken
from BUILD_DIR/compile_commands.json."""
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

BUILDS, REFUSED = True, False

# (library, one of its sources, the header included, whether it builds)
CASES = [
    ("sonitrek_platform_base", "platform/files.cpp", "platform/bytes.h", BUILDS),
    ("sonitrek_platform_base", "platform/files.cpp", "session/session_state.h", REFUSED),
    ("sonitrek_platform_base", "platform/files.cpp", "platform/kit/kit.h", REFUSED),
    ("sonitrek_platform_base", "platform/files.cpp", "platform/file_failure.h", REFUSED),
    ("sonitrek_kit", "platform/kit/kit_screen.cpp", "platform/files.h", BUILDS),
    ("sonitrek_kit", "platform/kit/kit_screen.cpp", "platform/kit/kit_headless.h", REFUSED),
    ("sonitrek_kit", "platform/kit/kit_screen.cpp", "platform/sound/kpl.h", REFUSED),
    ("sonitrek_layouts", "platform/layouts/sound_header.cpp", "platform/files.h", BUILDS),
    ("sonitrek_layouts", "platform/layouts/sound_header.cpp", "platform/sound/kpl.h", REFUSED),
    ("sonitrek_layouts", "platform/layouts/sound_header.cpp", "soundfile/file_info.h", REFUSED),
    ("sonitrek_sound", "platform/sound/kpl.cpp", "platform/layouts/sound_header.h", BUILDS),
    ("sonitrek_sound", "platform/sound/kpl.cpp", "session/session_state.h", REFUSED),
    ("sonitrek_sound", "platform/sound/kpl.cpp", "soundfile/file_info.h", REFUSED),
    ("sonitrek_sound", "platform/sound/kpl.cpp", "platform/kit/kit.h", REFUSED),
    ("sonitrek_session", "session/error_codes.cpp", "platform/layouts/sound_format.h", BUILDS),
    ("sonitrek_session", "session/error_codes.cpp", "soundfile/paths.h", REFUSED),
    ("sonitrek_session", "session/error_codes.cpp", "platform/sound/kpl.h", REFUSED),
    ("sonitrek_formats", "soundfile/config.cpp", "platform/sound/kpl.h", BUILDS),
    ("sonitrek_formats", "soundfile/config.cpp", "session/session_state.h", BUILDS),
    ("sonitrek_formats", "soundfile/config.cpp", "audio/transport.h", REFUSED),
    ("sonitrek_formats", "soundfile/config.cpp", "edit/undo.h", REFUSED),
    ("sonitrek_formats", "soundfile/config.cpp", "platform/kit/kit.h", REFUSED),
    ("sonitrek_engine", "edit/undo.cpp", "session/session_state.h", BUILDS),
    ("sonitrek_engine", "edit/undo.cpp", "audio/transport.h", BUILDS),
    ("sonitrek_engine", "edit/undo.cpp", "ui/main_screen.h", REFUSED),
    ("sonitrek_engine", "edit/undo.cpp", "ui/messages.h", REFUSED),
    ("sonitrek_engine", "audio/transport.cpp", "platform/kit/kit.h", REFUSED),
    ("sonitrek_ui", "ui/main_screen.cpp", "platform/kit/kit.h", BUILDS),
    ("sonitrek_ui", "ui/main_screen.cpp", "edit/undo.h", BUILDS),
    ("sonitrek_ui", "ui/main_screen.cpp", "app/main_loop.h", REFUSED),
    ("sonitrek_ui", "ui/main_screen.cpp", "platform/kit/kit_headless.h", REFUSED),
    ("sonitrek_app", "app/startup.cpp", "ui/main_screen.h", BUILDS),
    ("sonitrek_app", "app/startup.cpp", "platform/file_failure.h", REFUSED),
    ("sonitrek_app", "app/startup.cpp", "platform/kit/kit_headless.h", REFUSED),
]


def probe_command(entry, probe):
    """The entry's compile command, checking only the syntax of probe instead of its source."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, i = [], 0
    while i < len(args):
        if args[i] == "-o":
            i += 2
            continue
        if args[i] == "-c":
            out += ["-fsyntax-only", probe]
            i += 2
            continue
        out.append(args[i])
        i += 1
    return out


def main():
    build = sys.argv[1]
    source_root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    by_source = {}
    for entry in entries:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        by_source.setdefault(path, []).append(entry)

    def entry_of(library, source):
        for entry in by_source.get(os.path.join(source_root, source), []):
            if f"CMakeFiles/{library}.dir/" in entry.get("output", entry["command"]):
                return entry
        return None

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        def run(index_case):
            index, (library, source, header, builds) = index_case
            name = f"{library}: {source} including \"{header}\""
            entry = entry_of(library, source)
            if entry is None:
                return f"{name}: {source} is not compiled as part of {library}"
            probe = os.path.join(scratch, f"probe_{index}.cpp")
            with open(probe, "w") as f:
                f.write(f'#include "{header}"\n')
            done = subprocess.run(probe_command(entry, probe), cwd=entry["directory"],
                                  capture_output=True, text=True)
            missing = f"{header}: No such file or directory" in done.stderr
            if builds and done.returncode != 0:
                return f"{name} should build, but:\n{done.stderr}"
            if not builds and not (done.returncode != 0 and missing):
                return (f"{name} should fail for want of the header, but "
                        + ("built" if done.returncode == 0 else f"failed otherwise:\n{done.stderr}"))
            return None

        with ThreadPoolExecutor(max_workers=4) as pool:
            failures = [r for r in pool.map(run, enumerate(CASES)) if r]
    for failure in failures:
        print("layer build check:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"layer build check: {len(CASES)} cases, each layer builds only against the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
