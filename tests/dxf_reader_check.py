"""Converts a picture with the built command line in every mode and opens each drawing
with a real DXF reader: it must load, audit clean, and hold what the command reported.
Profiles written as 3D polylines must pass through the points of the LINE drawing. On the
true geometry's grid the header's extents must be the entities' own, in millimetres."""
import os
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import bbox

cli, picture = sys.argv[1], sys.argv[2]
runs = [("lines", []), ("lines", ["--concave", "--step", "0.5", "--scale", "0.25"]),
        ("points", []), ("bw", ["--threshold", "600"]),
        ("lines", ["--geometry", "polyline"]),
        ("lines", ["--geometry", "polyline", "--concave", "--step", "0.5", "--scale", "0.25"]),
        ("lines", ["--true-geometry", "--scale", "0.56"]),
        ("lines", ["--true-geometry", "--scale", "0.56", "--geometry", "polyline"]),
        ("lines", ["--true-geometry", "--concave", "--step", "0.3", "--scale", "2"]),
        ("lines", ["--true-geometry", "--concave", "--step", "0.3", "--scale", "2",
                   "--geometry", "polyline"]),
        ("points", ["--true-geometry", "--scale", "0.1"]),
        ("bw", ["--true-geometry", "--threshold", "600", "--scale", "0.56"])]


def line_paths(entities):
    """The points the LINEs pass through, one list per profile (its Y), each point once."""
    paths = []
    for line in entities:
        start, end = tuple(line.dxf.start), tuple(line.dxf.end)
        if not paths or paths[-1][-1][1] != start[1]:
            paths.append([start])
        if end != paths[-1][-1]:
            paths[-1].append(end)
    return [path for path in paths if len(path) > 1]


drawings = {}
failures = 0
with tempfile.TemporaryDirectory() as folder:
    for number, (mode, options) in enumerate(runs):
        output = os.path.join(folder, f"{number}.dxf")
        run = subprocess.run([cli, "--mode", mode, *options, "-o", output, picture],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{mode} {options}: exit {run.returncode}: {run.stderr}")
            failures += 1
            continue
        reported = int(run.stdout.split(": ")[1].split()[0])
        document = ezdxf.readfile(output)
        auditor = document.audit()
        entities = list(document.modelspace())
        drawings[(mode, *options)] = entities
        kinds = {entity.dxftype() for entity in entities}
        polylines = "polyline" in options
        expected_kind = "POLYLINE" if polylines else "LINE" if mode == "lines" else "POINT"
        problems = []
        if auditor.has_errors:
            problems.append(f"audit errors: {[str(e.message) for e in auditor.errors]}")
        if len(entities) != reported:
            problems.append(f"{len(entities)} entities read, {reported} reported")
        if entities and kinds != {expected_kind}:
            problems.append(f"entity kinds {kinds}")
        if document.dxfversion != "AC1009":
            problems.append(f"version {document.dxfversion}")
        if polylines:
            if not all(entity.is_3d_polyline for entity in entities):
                problems.append("a polyline that is not 3D")
            paths = [[tuple(vertex.dxf.location) for vertex in entity.vertices]
                     for entity in entities]
            if any(len(point) != 3 for path in paths for point in path):
                problems.append("a vertex without Z")
            line_options = [option for option in options if option not in ("--geometry", "polyline")]
            lines = drawings.get((mode, *line_options))
            if lines is None or paths != line_paths(lines):
                problems.append("vertices differ from the LINE drawing's points")
        if "--true-geometry" in options:
            box = bbox.extents(entities)
            header = (tuple(document.header["$EXTMIN"]), tuple(document.header["$EXTMAX"]))
            if header != (tuple(box.extmin), tuple(box.extmax)):
                problems.append(f"header extents {header}, entities {box.extmin} {box.extmax}")
            if document.units != 4:
                problems.append(f"units {document.units}, not millimetres")
        print(f"{mode} {options}: {len(entities)} entities, audit {'clean' if not problems else problems}")
        failures += bool(problems)
print(f"{len(runs) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
