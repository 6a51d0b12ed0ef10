// Debian's three browser engines, each driven by its own client, behind one small interface:
// Chromium through Playwright, Firefox through Puppeteer over WebDriver BiDi, WebKit through
// WebKitWebDriver with Selenium under Xvfb. Never a downloaded browser.
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { Builder, Capabilities } from 'selenium-webdriver';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const kChromium = process.env.RELIEFDXF_CHROMIUM || '/usr/bin/chromium';
const kFirefox = process.env.RELIEFDXF_FIREFOX || '/usr/bin/firefox-esr';
const kWebKitDriver = process.env.RELIEFDXF_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const kMiniBrowser = process.env.RELIEFDXF_MINIBROWSER ||
  [`/usr/lib/${os.arch() === 'arm64' ? 'aarch64' : 'x86_64'}-linux-gnu/webkit2gtk-4.1/MiniBrowser`]
    .find((file) => fs.existsSync(file)) || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/// The engines, each with why it cannot run here (null: it can). RELIEFDXF_ENGINES
/// ("chromium,firefox") limits them.
export function engines() {
  const wanted = (process.env.RELIEFDXF_ENGINES || 'chromium,firefox,webkit').split(',');
  const missing = (...files) => files.filter((file) => !fs.existsSync(file)).map((file) => `no ${file}`).join(', ') || null;
  return [
    { name: 'chromium', missing: missing(kChromium) },
    { name: 'firefox', missing: missing(kFirefox) },
    { name: 'webkit', missing: missing(kWebKitDriver, kMiniBrowser, '/usr/bin/Xvfb') },
  ].filter((engine) => wanted.includes(engine.name));
}

/// A fresh browser of `engine` with an empty profile, its downloads going to `downloads`; its
/// one tab, `tab`, drives it. `close()` ends it and removes the profile.
export async function launchBrowser(engine, { downloads, locale = 'ru-RU', width = 1100, height = 700 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `reliefdxf-${engine}-`));
  const launched = await kLaunchers[engine]({ profile, downloads, locale, width, height });
  return {
    engine,
    profile,
    tab: launched.tab,
    async close() {
      await launched.close();
      // A browser's helper processes may still write their caches for a moment after it ends.
      for (let attempt = 0; ; ++attempt) {
        try {
          fs.rmSync(profile, { recursive: true, force: true });
          break;
        } catch (error) {
          if (attempt === 50) throw error;
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
      }
    },
  };
}

/// Runs `fn` in the page with `args` (JSON values), awaiting what it returns.
function expression(fn, args) {
  return `(${fn})(...${JSON.stringify(args)})`;
}

/// The download `expected` ({ name, bytes }) once it lies complete in `folder` under its name
/// with all its bytes (Firefox and WebKit write some downloads under other names first, or
/// under the final name as they go), moved to a folder of its own (the caller removes it) so
/// that the next download of the same name keeps its name.
async function nextFileIn(folder, timeout, expected) {
  const started = Date.now();
  for (;;) {
    const file = path.join(folder, expected.name);
    try {
      if (fs.statSync(file).size === expected.bytes) {
        const kept = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-downloaded-'));
        fs.renameSync(file, path.join(kept, expected.name));
        return { name: expected.name, path: path.join(kept, expected.name) };
      }
    } catch {
      // Not there yet, or renamed by the browser meanwhile.
    }
    if (Date.now() - started > timeout) throw new Error(`no download of ${expected.name} in ${folder} within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const kLaunchers = {
  async chromium({ profile, downloads, locale, width, height }) {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: kChromium,
      headless: true,
      acceptDownloads: true,
      downloadsPath: downloads,
      viewport: { width, height },
      locale,
      args: [
        '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        // Without a GPU, WebGL runs on SwiftShader, which Chromium enables only when asked.
        '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ],
    });
    const page = context.pages()[0] || await context.newPage();
    const requests = [];
    context.on('request', (request) => requests.push(request.url()));
    const downloaded = [];
    page.on('download', (download) => downloaded.push(download));
    return {
      tab: {
        context, page, requests,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, ...args) => page.evaluate(expression(fn, args)),
        screenshot: (file) => page.screenshot({ path: file }),
        /// The next download; Playwright tells when it is complete, so `expected` is not needed.
        async nextDownload(timeout) {
          const started = Date.now();
          while (!downloaded.length) {
            if (Date.now() - started > timeout) throw new Error(`no download within ${timeout} ms`);
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
          const download = downloaded.shift();
          const failure = await download.failure();
          if (failure) throw new Error(`the download failed: ${failure}`);
          const kept = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-downloaded-'));
          const file = path.join(kept, download.suggestedFilename());
          fs.renameSync(await download.path(), file);
          return { name: download.suggestedFilename(), path: file };
        },
        async cdp() { return context.newCDPSession(page); },
        addInitScript: (source) => page.addInitScript(source),
      },
      close: () => context.close(),
    };
  },

  async firefox({ profile, downloads, locale, width, height }) {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: kFirefox,
      headless: true,
      // Firefox's page stops answering for minutes while it takes a 1.6 GB stream into memory
      // on a loaded machine: a call is given up only well past the test's own time limits.
      protocolTimeout: 1_200_000,
      userDataDir: profile,
      defaultViewport: { width, height },
      extraPrefsFirefox: {
        'intl.accept_languages': locale,
        'intl.locale.requested': locale,
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'browser.download.alwaysOpenPanel': false,
        'browser.download.panel.shown': true,
        'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,application/dxf,model/stl',
      },
    });
    const page = (await browser.pages())[0] || await browser.newPage();
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    return {
      tab: {
        page, requests,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        evaluate: (fn, ...args) => page.evaluate(expression(fn, args)),
        screenshot: (file) => page.screenshot({ path: file }),
        nextDownload: (timeout, expected) => nextFileIn(downloads, timeout, expected),
      },
      close: () => browser.close(),
    };
  },

  async webkit({ profile, downloads, locale, width, height }) {
    const display = await startXvfb();
    const port = await freePort();
    // The browser takes its language and its downloads folder from its environment.
    const posix = locale.includes('.') ? locale : `${locale.replace('-', '_')}.UTF-8`;
    const env = {
      ...process.env, DISPLAY: display.name, HOME: profile, LANG: posix, LANGUAGE: posix.replace(/\..*$/, ''),
      LC_ALL: posix, XDG_DOWNLOAD_DIR: downloads, XDG_CONFIG_HOME: path.join(profile, 'config'),
      XDG_DATA_HOME: path.join(profile, 'data'), XDG_CACHE_HOME: path.join(profile, 'cache'),
    };
    fs.mkdirSync(path.join(profile, 'config'), { recursive: true });
    fs.writeFileSync(path.join(profile, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    const server = spawn(kWebKitDriver, [`--port=${port}`], { env, stdio: 'ignore' });
    let driver;
    try {
      await waitForPort(port);
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(new Capabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] },
      })).build();
      await driver.manage().setTimeouts({ script: 600_000, pageLoad: 60_000 });
      await driver.manage().window().setRect({ width, height });
    } catch (error) {
      server.kill();
      display.stop();
      throw error;
    }
    const evaluate = async (fn, ...args) => {
      const answer = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => ${expression(fn, args)}).then(
          (value) => done({ value: value === undefined ? null : value }),
          (error) => done({ error: String(error && error.message ? error.message + ' ' + error.stack : error) }));`);
      if (answer.error) throw new Error(answer.error);
      return answer.value;
    };
    return {
      tab: {
        driver, requests: null,
        goto: (url) => driver.get(url),
        reload: () => driver.navigate().refresh(),
        evaluate,
        async screenshot(file) { fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64')); },
        nextDownload: (timeout, expected) => nextFileIn(downloads, timeout, expected),
      },
      async close() {
        await driver.quit().catch(() => {});
        server.kill();
        display.stop();
      },
    };
  },
};

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port) {
  for (let attempt = 0; attempt < 200; ++attempt) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`WebKitWebDriver did not listen on port ${port}`);
}

/// An X server of its own for WebKit, on the first free display from :90.
async function startXvfb() {
  for (let number = 90; number < 190; ++number) {
    if (fs.existsSync(`/tmp/.X${number}-lock`)) continue;
    const server = spawn('/usr/bin/Xvfb', [`:${number}`, '-noreset', '-screen', '0', '1280x900x24'], { stdio: 'ignore' });
    const started = await new Promise((resolve) => {
      const timer = setInterval(() => {
        if (fs.existsSync(`/tmp/.X11-unix/X${number}`)) { clearInterval(timer); resolve(true); }
      }, 50);
      server.on('exit', () => { clearInterval(timer); resolve(false); });
    });
    if (started) return { name: `:${number}`, stop: () => server.kill() };
  }
  throw new Error('no free X display for Xvfb');
}
