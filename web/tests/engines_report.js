// Says which browser engines the page's tests run in here, with their versions, and why any is
// skipped.
import { execFileSync } from 'node:child_process';
import { engines } from './browser.js';

const run = (program, ...args) => execFileSync(program, args, { stdio: ['ignore', 'pipe', 'ignore'] });
const kVersions = {
  chromium: () => run(process.env.RELIEFDXF_CHROMIUM || '/usr/bin/chromium', '--version'),
  firefox: () => run(process.env.RELIEFDXF_FIREFOX || '/usr/bin/firefox-esr', '--version'),
  webkit: () => `WebKitGTK ${run('dpkg-query', '-W', '-f=${Version}', 'webkit2gtk-driver')}`,
};

for (const engine of engines()) {
  let version = '';
  try {
    if (!engine.missing) version = String(kVersions[engine.name]()).trim();
  } catch {
    version = 'version unknown';
  }
  console.log(`${engine.name}: ${engine.missing ? `skipped (${engine.missing})` : `tested, ${version}`}`);
}
