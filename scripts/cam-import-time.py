#!/usr/bin/python3
"""Times Debian's dxf2gcode, a DXF-to-G-code program, over a drawing without its window:
reading the drawing and making its contours, then writing the G-code. At each of dxf2gcode's
own progress messages it prints the seconds since the start, on the clock and of processor
time (which other work on a shared machine disturbs less).

dxf2gcode hands PyQt5 floats where Qt wants an int, which Python 3.10 and later refuse; such
values are rounded here before it starts.

Usage: scripts/cam-import-time.py DRAWING.dxf [G-CODE.ngc]"""
import logging
import os
import runpy
import sys
import tempfile
import time

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
from PyQt5 import QtGui, QtWidgets  # noqa: E402


class RoundingFont(QtGui.QFont):
    def __init__(self, *args):
        super().__init__(*[round(a) if isinstance(a, float) else a for a in args])


QtGui.QFont = RoundingFont
_set_value = QtWidgets.QScrollBar.setValue
QtWidgets.QScrollBar.setValue = lambda self, value: _set_value(self, round(value))

start = time.perf_counter()
_info = logging.Logger.info


def timed_info(self, message, *args, **kwargs):
    print(f"{time.perf_counter() - start:8.1f} s {time.process_time():8.1f} s cpu  {message}",
          file=sys.stderr, flush=True)
    _info(self, message, *args, **kwargs)


logging.Logger.info = timed_info

if len(sys.argv) not in (2, 3):
    sys.exit(__doc__)
drawing = sys.argv[1]
gcode = sys.argv[2] if len(sys.argv) == 3 else os.path.join(tempfile.mkdtemp(), "out.ngc")
sys.argv = ["/usr/bin/dxf2gcode", "--quiet", "--export", gcode, drawing]
runpy.run_path("/usr/bin/dxf2gcode", run_name="__main__")
