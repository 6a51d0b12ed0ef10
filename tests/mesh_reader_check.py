"""Writes meshes of a picture with the built command line and checks each with admesh, a real
STL reader: a solid with a base must come out closed (no holes, no disconnected facets, nothing
to fix), a bare surface connected with every facet facing the same way."""
import os
import re
import subprocess
import sys
import tempfile

cli, picture = sys.argv[1], sys.argv[2]
# Options, admesh's checks, and the counts that must read zero.
solid_checks = ["Facets with 1 disconnected edge", "Facets with 2 disconnected edges",
                "Facets with 3 disconnected edges", "Total disconnected facets",
                "Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
                "Facets reversed", "Backwards edges", "Normals fixed"]
surface_checks = ["Degenerate facets", "Facets reversed", "Backwards edges", "Normals fixed"]
runs = [(["--mesh-base", "5"], [], solid_checks),
        (["--mesh-base", "0.5", "--mesh-step", "5", "--concave", "--scale", "0.25"], [],
         solid_checks),
        (["--mesh-base", "2", "--scale", "-1.5", "--depth", "7"], [], solid_checks),
        ([], ["--exact", "--normal-directions", "--normal-values"], surface_checks),
        (["--true-geometry", "--mesh-base", "3", "--scale", "0.56"], [], solid_checks),
        (["--true-geometry", "--mesh-step", "3", "--scale", "2"],
         ["--exact", "--normal-directions", "--normal-values"], surface_checks)]


def figure(report, name):
    """The first number after 'name :' in admesh's report (the original file's column)."""
    found = re.search(re.escape(name) + r"\s*:\s*(-?[\d.]+)", report)
    return float(found.group(1)) if found else None


failures = 0
with tempfile.TemporaryDirectory() as folder:
    for options, admesh_options, zero in runs:
        output = os.path.join(folder, "mesh.stl")
        run = subprocess.run([cli, "--mesh", output, *options, picture],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{options}: exit {run.returncode}: {run.stderr}")
            failures += 1
            continue
        reported = int(run.stdout.split(": ")[1].split()[0])
        report = subprocess.run(["admesh", *admesh_options, output], capture_output=True,
                                text=True).stdout
        problems = [f"{name}: {figure(report, name)}" for name in zero
                    if figure(report, name) != 0]
        if figure(report, "Number of facets") != reported:
            problems.append(f"{figure(report, 'Number of facets')} facets, {reported} reported")
        if figure(report, "Number of parts") != 1:
            problems.append(f"{figure(report, 'Number of parts')} parts")
        if zero is solid_checks and not figure(report, "Volume") > 0:
            problems.append(f"volume {figure(report, 'Volume')}")
        print(f"{options}: {reported} triangles, admesh {'clean' if not problems else problems}")
        failures += bool(problems)
print(f"{len(runs) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
