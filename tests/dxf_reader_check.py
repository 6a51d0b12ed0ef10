"""Converts a picture with the built command line in every mode and opens each drawing
with a real DXF reader: it must load, audit clean, and hold what the command reported."""
import os
import subprocess
import sys
import tempfile

import ezdxf

cli, picture = sys.argv[1], sys.argv[2]
failures = 0
with tempfile.TemporaryDirectory() as folder:
    for mode, options in [("lines", []), ("lines", ["--concave", "--step", "0.5", "--scale", "0.25"]),
                          ("points", []), ("bw", ["--threshold", "600"])]:
        output = os.path.join(folder, f"{mode}.dxf")
        run = subprocess.run([cli, "--mode", mode, *options, "-o", output, picture],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{mode}: exit {run.returncode}: {run.stderr}")
            failures += 1
            continue
        reported = int(run.stdout.split(": ")[1].split()[0])
        document = ezdxf.readfile(output)
        auditor = document.audit()
        entities = list(document.modelspace())
        kinds = {entity.dxftype() for entity in entities}
        expected_kind = "LINE" if mode == "lines" else "POINT"
        problems = []
        if auditor.has_errors:
            problems.append(f"audit errors: {[str(e.message) for e in auditor.errors]}")
        if len(entities) != reported:
            problems.append(f"{len(entities)} entities read, {reported} reported")
        if entities and kinds != {expected_kind}:
            problems.append(f"entity kinds {kinds}")
        if document.dxfversion != "AC1009":
            problems.append(f"version {document.dxfversion}")
        print(f"{mode} {options}: {len(entities)} entities, audit {'clean' if not problems else problems}")
        failures += bool(problems)
print(f"{4 - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
