"""Run directories with some of the game's files changed: links to the build's run
directory, with the changed files written in their place. The broken-asset and the
hostile-file tests start the real game from one for each of their cases."""

import contextlib
import os
import shutil
import tempfile


def asset_files(run_dir, suffixes=None):
    """The run directory's pictures, sounds and font, relative to it (those ending in
    one of suffixes when given), sorted."""
    found = []
    for top in ("graphics", "sounds"):
        for root, _, files in os.walk(os.path.join(run_dir, top)):
            for name in files:
                if suffixes is None or name.endswith(suffixes):
                    found.append(os.path.relpath(os.path.join(root, name), run_dir))
    return sorted(found)


@contextlib.contextmanager
def changed_run_dir(run_dir, files, changes):
    """A run directory of links to the files of run_dir; for each (rel, write) of
    changes the link is taken away and write(path, original) may put a file there.
    Removed with everything in it afterwards."""
    root = tempfile.mkdtemp(prefix="vorlix-changed-")
    try:
        for rel in files:
            target = os.path.join(root, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            os.symlink(os.path.join(run_dir, rel), target)
        for rel, write in changes.items():
            path = os.path.join(root, rel)
            os.unlink(path)
            write(path, os.path.join(run_dir, rel))
        yield root
    finally:
        shutil.rmtree(root, ignore_errors=True)


def write_bytes(data):
    """A change that puts data in the file's place."""
    def write(path, original):
        with open(path, "wb") as f:
            f.write(data)
    return write
