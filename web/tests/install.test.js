// The page installed like an app, as Chromium judges it through its DevTools protocol: a valid
// manifest with the program's icon and its pictures' file handlers, nothing in the way of
// installing it, and a picture handed over by the system opened.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { kFace, forEachEngine, openPage } from './page_fixture.js';

forEachEngine(() => {
  let page;
  let cdp;
  before(async () => {
    page = await openPage('chromium');
    cdp = await page.tab.cdp();
    // Installability asks for a service worker in control of the page.
    await page.waitFor(() => navigator.serviceWorker.controller);
  });
  after(async () => {
    const { errors } = await page.faults();
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('nothing keeps the page from being installed', async () => {
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  });

  test('the manifest names the program, its icon and the pictures it opens', async () => {
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.name, 'reliefdxf');
    assert.equal(data.display, 'standalone');
    assert.deepEqual(data.icons.map((icon) => icon.sizes), ['any', '192x192', '512x512']);
    const accepted = Object.entries(data.file_handlers[0].accept).map(([type, names]) => `${type} ${names.join(' ')}`);
    assert.deepEqual(accepted, ['image/bmp .bmp .dib', 'image/png .png', 'image/jpeg .jpg .jpeg .jpe .jfif',
      'image/gif .gif', 'image/tiff .tif .tiff', 'image/webp .webp']);
    // What Chromium understood of it.
    const parsed = manifest.manifest;
    assert.equal(parsed.display, 'kStandalone');
    assert.deepEqual(parsed.icons.map((icon) => icon.sizes), ['0x0', '192x192', '512x512']);
    for (const icon of data.icons) {
      const response = await page.evaluate(async (src) => {
        const answer = await fetch(src);
        return { ok: answer.ok, type: answer.headers.get('Content-Type'), bytes: (await answer.arrayBuffer()).byteLength };
      }, icon.src);
      assert.ok(response.ok && response.bytes > 0, `${icon.src}: ${JSON.stringify(response)}`);
    }
  });

  test('a picture handed over through the launch queue opens', async () => {
    // What Chromium does for an installed app started from "Open with": the page's consumer
    // of the launch queue gets the picture's file handle.
    const face = fs.readFileSync(kFace).toString('base64');
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle('launched.bmp', { create: true });
      const writable = await handle.createWritable();
      await writable.write(bytes);
      await writable.close();
      window.launchedHandle = handle;
    }, face);
    await page.tab.addInitScript(`Object.defineProperty(window, 'launchQueue', { value: { setConsumer(consumer) {
      navigator.storage.getDirectory().then((root) => root.getFileHandle('launched.bmp'))
        .then((handle) => consumer({ files: [handle], targetURL: location.href }));
    } } });`);
    await page.tab.reload();
    await page.waitFor(() => window.reliefPage?.openCount === 1 && !window.reliefPage.busy);
    assert.equal(await page.value('Edit1'), 'launched.bmp');
    assert.equal(await page.text('Label2'), '64  x  48  pixel');
  });
}, ['chromium']);
