// The memory a browser takes: the proportional set size of every process of it, found by its
// profile folder on its command line and then by parenthood.
import fs from 'node:fs';

function processes() {
  const found = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const commandLine = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      const parent = Number(fs.readFileSync(`/proc/${name}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]);
      found.push({ pid: Number(name), parent, commandLine });
    } catch {
      // Ended meanwhile.
    }
  }
  return found;
}

/// The bytes the processes of the browser using `profile` take now.
export function browserBytes(profile) {
  const all = processes();
  const mine = new Set(all.filter((p) => p.commandLine.includes(profile)).map((p) => p.pid));
  for (let grown = true; grown;) {
    grown = false;
    for (const p of all) {
      if (!mine.has(p.pid) && mine.has(p.parent)) {
        mine.add(p.pid);
        grown = true;
      }
    }
  }
  let bytes = 0;
  for (const pid of mine) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      bytes += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] || 0) * 1024;
    } catch {
      // Ended meanwhile.
    }
  }
  return bytes;
}

/// Samples browserBytes every `every` ms until `stop()`, which returns the peak.
export function watchPeak(profile, every = 100) {
  let peak = browserBytes(profile);
  const timer = setInterval(() => { peak = Math.max(peak, browserBytes(profile)); }, every);
  return { stop() { clearInterval(timer); return Math.max(peak, browserBytes(profile)); } };
}
