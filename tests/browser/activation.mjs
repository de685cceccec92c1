// SPDX-License-Identifier: GPL-3.0-or-later
// The activation page in a real headless Chromium: wrong key, right key, a panel playlist,
// then an M3U one, each seen afterwards through the API.
// usage: node activation.mjs PATH/TO/velmor-backend [SCREENSHOT_DIR]
// With VELMOR_BROWSER_TLS=1 the service runs over HTTPS with a certificate made for the run.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomUUID } from 'node:crypto';

const SKIP = 77;
const [backendPath, shotDir] = process.argv.slice(2);
const chromiumPath = process.env.VELMOR_CHROMIUM || '/usr/bin/chromium';
const tls = process.env.VELMOR_BROWSER_TLS === '1';
let ca = null; // the run's certificate, trusted by the API calls below

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('SKIP: playwright-core is not installed (./dev setup runs tests/setup-extra.d/backend.sh)');
  process.exit(SKIP);
}
if (!existsSync(chromiumPath)) {
  console.log(`SKIP: no Chromium at ${chromiumPath} (Debian package "chromium")`);
  process.exit(SKIP);
}

function fail(message) {
  throw new Error(message);
}

function makeCertificate(dir) {
  const key = join(dir, 'key.pem');
  const cert = join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
  { stdio: 'ignore' });
  ca = readFileSync(cert);
  return ['--tls-cert', cert, '--tls-key', key];
}

function startBackend(dataDir) {
  return new Promise((resolve, reject) => {
    const tlsArgs = tls ? makeCertificate(dataDir) : [];
    const child = spawn(backendPath, ['--listen', '127.0.0.1:0', '--data-dir', dataDir, ...tlsArgs], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`backend did not start: ${err}`)), 10000);
    child.stderr.on('data', (d) => (err += d));
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on (https?:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1] });
      }
    });
    child.on('exit', (code) => reject(new Error(`backend exited (${code}): ${err}`)));
  });
}

async function api(url, method, path, token, body) {
  if (tls) return apiOverTls(url, method, path, token, body);
  const res = await fetch(`${url}/api/v1${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  return { status: res.status, json: await res.json() };
}

// The same call over HTTPS, trusting only the run's certificate.
function apiOverTls(url, method, path, token, body) {
  return new Promise((resolve, reject) => {
    const data = body ? JSON.stringify(body) : undefined;
    const req = httpsRequest(`${url}/api/v1${path}`, {
      method,
      ca,
      headers: {
        'Content-Type': 'application/json',
        ...(data ? { 'Content-Length': Buffer.byteLength(data) } : {}),
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
      },
    }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => resolve({ status: res.statusCode, json: JSON.parse(text) }));
    });
    req.on('error', reject);
    req.end(data);
  });
}

const dataDir = mkdtempSync(join(tmpdir(), 'velmor-browser-'));
let backend;
let browser;
let exitCode = 0;
try {
  backend = await startBackend(dataDir);
  const reg = await api(backend.url, 'POST', '/device/register', null, {
    platform: 'linux',
    hardware_id: randomUUID(),
    model: 'Linux PC',
    os_version: 'test',
    app_version: '1.0.6',
  });
  if (reg.status !== 201) fail(`register answered ${reg.status}`);
  const { token, device_code: code, device_key: key } = reg.json;
  const wrongKey = key === '000000' ? '111111' : '000000';

  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox cannot run as root; Playwright then passes --no-sandbox.
    chromiumSandbox: process.getuid?.() !== 0,
  });
  // Chromium is not given the run's certificate; the API calls above and below check it.
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    ignoreHTTPSErrors: tls });
  const page = await context.newPage();
  const cspViolations = [];
  page.on('console', (msg) => {
    if (/Content Security Policy|Refused to/i.test(msg.text())) cspViolations.push(msg.text());
  });

  // The link the player shows: base URL + /aktivasyon?code= + code.
  const link = `${backend.url}/aktivasyon?code=${encodeURIComponent(code)}`;
  const first = await page.goto(link);
  if (first.status() !== 200) fail(`page answered ${first.status()}`);
  if (!(first.headers()['content-security-policy'] || '').includes("default-src 'none'")) fail('no restrictive CSP');
  if (tls && !(first.headers()['strict-transport-security'] || '').startsWith('max-age=')) fail('no HSTS over HTTPS');
  if ((await page.inputValue('#code')) !== code) fail('the device code is not filled in');
  if ((await page.evaluate(() => getComputedStyle(document.body).backgroundColor)) === 'rgba(0, 0, 0, 0)')
    fail('the style sheet did not load');

  await page.fill('#key', wrongKey);
  await page.click('button[type=submit]');
  await page.getByText('Cihaz ID veya anahtar hatalı.').waitFor();
  if (shotDir) await page.screenshot({ path: join(shotDir, 'activation-wrong-key.png'), fullPage: true });

  await page.fill('#key', key);
  await page.click('button[type=submit]');
  await page.locator('#server').waitFor({ state: 'visible' });
  if (await page.locator('#m3u_url').isVisible()) fail('the M3U field shows for a panel playlist');
  await page.fill('#name', 'Salon <TV>');
  await page.fill('#server', 'http://panel.example:8080');
  await page.fill('#username', 'ali');
  await page.fill('#password', 'p@ss word&1');
  if (shotDir) await page.screenshot({ path: join(shotDir, 'activation-form.png'), fullPage: true });
  await page.click('button[type=submit]');
  await page.getByRole('heading', { name: 'Playlist eklendi' }).waitFor();
  if (!(await page.textContent('.ok')).includes('Salon <TV>')) fail('the success text does not name the playlist');
  if (shotDir) await page.screenshot({ path: join(shotDir, 'activation-done.png'), fullPage: true });

  let list = await api(backend.url, 'GET', '/playlists', token);
  if (list.status !== 200 || list.json.data.length !== 1) fail(`expected one playlist, got ${JSON.stringify(list)}`);
  const p = list.json.data[0];
  if (p.name !== 'Salon <TV>' || p.type !== 'xtream' || p.url !== 'http://panel.example:8080' || p.username !== 'ali' ||
      p.password !== 'p@ss word&1')
    fail(`stored playlist differs: ${JSON.stringify(p)}`);

  // "Başka bir playlist ekle", this time an M3U address.
  await page.getByRole('button', { name: 'Başka bir playlist ekle' }).click();
  await page.locator('label[for=kind-m3u]').click();
  await page.locator('#m3u_url').waitFor({ state: 'visible' });
  if (await page.locator('#server').isVisible()) fail('the panel fields show for an M3U playlist');
  await page.fill('#name', 'Liste');
  await page.fill('#m3u_url', 'https://liste.example/tv.m3u');
  await page.click('button[type=submit]');
  await page.getByRole('heading', { name: 'Playlist eklendi' }).waitFor();
  list = await api(backend.url, 'GET', '/playlists', token);
  if (list.json.data.length !== 2 || list.json.data[1].type !== 'm3u' || list.json.data[1].username !== null)
    fail(`expected the M3U playlist second: ${JSON.stringify(list.json)}`);

  if (cspViolations.length) fail(`CSP violations: ${cspViolations.join(' | ')}`);
  console.log(`PASS: activation page${tls ? ' over HTTPS' : ''}: wrong key refused, panel and M3U playlists added and listed by the API`);
} catch (e) {
  console.error(`FAIL: ${e.stack || e}`);
  exitCode = 1;
} finally {
  if (browser) await browser.close();
  if (backend) backend.child.kill('SIGTERM');
  rmSync(dataDir, { recursive: true, force: true });
}
process.exit(exitCode);
