// Debian's Chromium, headless, driven by Playwright: never a downloaded browser.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const kChromium = process.env.RELIEFDXF_CHROMIUM || '/usr/bin/chromium';

/// A fresh browser with an empty profile; `close()` removes the profile too.
export async function launchBrowser({ downloads, locale = 'ru-RU' } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    acceptDownloads: true,
    downloadsPath: downloads,
    viewport: { width: 1100, height: 700 },
    locale,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Without a GPU, WebGL runs on SwiftShader, which Chromium enables only when asked.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
