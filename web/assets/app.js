// SPDX-License-Identifier: GPL-3.0-or-later
// The station's pages. Every text shown may come from the air: it goes into
// the page as text nodes (textContent), never as markup.
'use strict';

const session = { csrf: '', login: false };
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const MARKS = ['PRIORITY', 'AUTO', 'AUTO1', 'AUTO2', 'AUTO3', 'GRAB', 'NEVER'];

// An element with attributes and children (texts become text nodes).
function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === null || v === undefined || v === false) continue;
    if (k === 'text') e.textContent = v;
    else if (k === 'on') for (const [ev, fn] of Object.entries(v)) e.addEventListener(ev, fn);
    else e.setAttribute(k, v === true ? '' : String(v));
  }
  for (const c of children) e.append(c instanceof Node ? c : document.createTextNode(c ?? ''));
  return e;
}

function pad(n) { return String(n).padStart(2, '0'); }
// The browser's date column: "%H%M %d%b%y" in UTC.
function listTime(t) {
  const d = new Date(t * 1000);
  return `${pad(d.getUTCHours())}${pad(d.getUTCMinutes())} ${pad(d.getUTCDate())}${MONTHS[d.getUTCMonth()]}${pad(d.getUTCFullYear() % 100)}`;
}
function utc(t) {
  const d = new Date(t * 1000);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())} UTC`;
}
function utcMinute(t) { return utc(t).slice(0, 16); }
function span(seconds) {
  const s = Math.max(0, Math.round(seconds));
  const h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h} h ${pad(m)} min` : `${m} min ${pad(s % 60)} s`;
}
function bytes(n) {
  if (n >= 1048576) return `${(n / 1048576).toFixed(1)} MB`;
  if (n >= 1024) return `${(n / 1024).toFixed(1)} kB`;
  return `${n} B`;
}

async function getJson(url) {
  const r = await fetch(url, { credentials: 'same-origin' });
  if (r.status === 401) { location.href = '/login'; throw new Error('log in'); }
  if (!r.ok) throw new Error((await r.json().catch(() => ({}))).error || r.statusText);
  return r.json();
}

async function post(url, fields) {
  const r = await fetch(url, {
    method: 'POST', credentials: 'same-origin',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'X-CSRF-Token': session.csrf },
    body: new URLSearchParams(fields).toString(),
  });
  if (!r.ok) throw new Error((await r.json().catch(() => ({}))).error || r.statusText);
  return r.json().catch(() => ({}));
}

function table(headers, rows, rowClass) {
  const head = el('tr', {}, ...headers.map(h => el('th', { class: h.cls, text: h.text })));
  const body = el('tbody');
  for (const r of rows) {
    const tr = el('tr', { class: rowClass ? rowClass(r.data) : null });
    for (const c of r.cells) tr.append(c instanceof Node && c.tagName === 'TD' ? c : el('td', {}, c));
    body.append(tr);
  }
  return el('div', { class: 'scroll' }, el('table', {}, el('thead', {}, head), body));
}
function td(text, cls) { return el('td', { class: cls, text }); }
function card(title, ...children) { return el('section', { class: 'card' }, el('h2', { text: title }), ...children); }
function showError(where, e) { where.replaceChildren(el('p', { class: 'error', text: String(e.message || e) })); }

// --- Now -------------------------------------------------------------------

function linkRows(links) {
  return links.map(l => ({ cells: [td(l.name), el('td', { class: `state-${l.state}`, text: l.state }), td(l.detail)] }));
}

async function pageNow(main) {
  const d = await getJson('/api/now');
  const live = d.live;
  const satellite = el('p', { class: 'big', id: 'now-satellite', text: live.satellite || d.satellite });
  const engine = el('p', { class: live.engine ? 'state-up' : 'state-down', id: 'now-engine',
                           text: live.engine ? 'The engine is running' : 'The engine is not running' });
  const countdown = el('p', { class: 'big', id: 'now-countdown' });
  const passInfo = el('p', { class: 'muted' });
  const tick = () => {
    const now = Date.now() / 1000;
    if (!d.pass) { countdown.textContent = '—'; passInfo.textContent = 'No pass in the controller\u2019s list'; return; }
    if (now < d.pass.aos) countdown.textContent = `AOS in ${span(d.pass.aos - now)}`;
    else if (now < d.pass.los) countdown.textContent = `LOS in ${span(d.pass.los - now)}`;
    else countdown.textContent = 'Pass over';
    passInfo.textContent = `${d.pass.satellite}: AOS ${utc(d.pass.aos)}, LOS ${utc(d.pass.los)}, max ${d.pass.maxElevation}°`;
  };
  tick();
  setInterval(tick, 1000);

  const links = el('div', { id: 'now-links' });
  const drawLinks = () => links.replaceChildren(live.links.length
    ? table([{ text: 'Link' }, { text: 'State' }, { text: '' }], linkRows(live.links))
    : el('p', { class: 'muted', text: 'The engine has not reported its links yet.' }));
  drawLinks();

  const panes = el('dl', { id: 'now-panes' });
  const drawPanes = () => {
    const p = live.panes;
    panes.replaceChildren(
      el('dt', { text: 'Received' }), el('dd', { text: `${p.tncBytes || 'T:0'}  ${p.dirBytes || 'D:0'}  ${p.fileBytes || 'F:0'}` }),
      el('dt', { text: 'Files finished' }), el('dd', { text: String(d.filesThisPass) }),
      el('dt', { text: 'Directory' }), el('dd', { text: p.directory || '—' }),
      el('dt', { text: 'Requests' }), el('dd', { text: p.autoRequest || '—' }));
  };
  drawPanes();
  const queue = el('p', { id: 'now-queue', text: live.panes.queue || 'No queue heard yet.' });

  const requests = d.requests.length
    ? table([{ text: 'File' }, { text: 'Status' }, { text: 'Title' }],
      d.requests.map(r => ({ cells: [td(r.number, 'mono'), td(r.status), td(r.title ?? '')] })))
    : el('p', { class: 'muted', text: 'No file is wanted.' });

  const log = el('div', { class: 'log', id: 'live-log', 'aria-live': 'polite' });
  const addLine = r => {
    const line = el('div', { text: r.text });
    if (/^#[0-9a-f]{6}$/.test(r.key) && r.key !== '#000000') line.style.color = lighten(r.key);
    log.append(line);
    while (log.childNodes.length > 300) log.firstChild.remove();
    log.scrollTop = log.scrollHeight;
  };
  live.log.forEach(addLine);

  main.replaceChildren(
    el('h1', { text: 'Now' }),
    el('div', { class: 'grid' },
      card('Satellite', satellite, engine),
      card('Pass', countdown, passInfo),
      card('Link', links),
      card('This pass', panes)),
    el('div', { class: 'grid' },
      card('Requests', requests),
      card('Queue', queue, el('p', { class: 'muted', text: `${d.uploads} file(s) in the upload queue` }))),
    card('Log', log));

  follow(r => {
    live.started ||= r.time;
    if (r.kind === 'log') addLine(r);
    else if (r.kind === 'link') {
      const blank = r.text.indexOf(' ');
      const entry = { name: r.key, state: blank < 0 ? r.text : r.text.slice(0, blank), detail: blank < 0 ? '' : r.text.slice(blank + 1) };
      const i = live.links.findIndex(l => l.name === r.key);
      if (i < 0) live.links.push(entry); else live.links[i] = entry;
      drawLinks();
    } else if (r.kind === 'status') {
      const names = ['directory', 'autoRequest', 'efficiency', 'tncBytes', 'dirBytes', 'fileBytes', 'upload', 'queue', 'bbs'];
      const name = names[Number(r.key)];
      if (name) live.panes[name] = r.text;
      drawPanes();
      if (name === 'queue') queue.textContent = r.text;
    } else if (r.kind === 'satellite') satellite.textContent = r.text;
    engine.className = 'state-up';
    engine.textContent = 'The engine is running';
  });
}

// The log colours are for a white window: lifted a little for the dark log.
function lighten(hex) {
  const n = parseInt(hex.slice(1), 16);
  const up = c => Math.min(255, Math.round(c + (255 - c) * 0.45));
  return `rgb(${up(n >> 16)}, ${up((n >> 8) & 255)}, ${up(n & 255)})`;
}

// The engine's feed, live: a WebSocket opened with a one-time ticket.
function follow(onRecord) {
  let retry = 1000;
  const open = async () => {
    try {
      const { ticket } = await getJson('/api/ticket');
      const ws = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/live?ticket=${encodeURIComponent(ticket)}`);
      ws.onmessage = ev => { try { onRecord(JSON.parse(ev.data)); } catch (e) { /* not a record */ } };
      ws.onopen = () => { retry = 1000; document.body.dataset.live = 'open'; };
      ws.onclose = () => { document.body.dataset.live = 'closed'; setTimeout(open, retry); retry = Math.min(retry * 2, 30000); };
    } catch (e) {
      setTimeout(open, retry);
    }
  };
  open();
}

// --- Directory -------------------------------------------------------------

async function pageDirectory(main) {
  const params = new URLSearchParams(location.search);
  const state = { view: params.get('view') || 'All files', page: 0, size: 50 };
  const fields = ['to', 'from', 'title', 'keywords', 'type'];
  const viewSelect = el('select', { id: 'dir-view', 'aria-label': 'View' });
  const inputs = Object.fromEntries(fields.map(f => [f, el('input', { name: f, id: `dir-${f}`, size: f === 'type' ? 3 : 9, maxlength: f === 'type' ? 3 : 9 })]));
  const list = el('div', { id: 'dir-list' });
  const pager = el('div', { class: 'pager' });
  const note = el('p', { class: 'muted', id: 'dir-note' });

  const load = async () => {
    const q = new URLSearchParams({ view: state.view, page: state.page, size: state.size });
    for (const f of fields) if (inputs[f].value.trim()) q.set(f, inputs[f].value.trim());
    let d;
    try { d = await getJson(`/api/directory?${q}`); } catch (e) { showError(list, e); return; }
    if (viewSelect.options.length === 0) {
      for (const v of d.views) viewSelect.append(el('option', { value: v, text: v, selected: v === state.view }));
    }
    const rows = d.entries.map(e => ({
      data: e,
      cells: [td(e.number, 'mono'), td(e.letter, 'mono'), td(e.to ?? '', 'wide'), td(e.from ?? ''), td(listTime(e.time), 'mono wide'),
        td(String(e.type), 'num wide'), td(String(e.size), 'num wide'), td(e.percent ? `${e.percent}` : '', 'num wide'),
        td(e.title ?? '', 'title'), td(e.keywords ?? '', 'wide'),
        el('td', { class: 'marks' }, markButton(e, 'PRIORITY', 'Want', load), ' ', markButton(e, 'NEVER', 'Never', load))],
    }));
    list.replaceChildren(table(
      [{ text: 'File' }, { text: 'S' }, { text: 'To', cls: 'wide' }, { text: 'From' }, { text: 'Upload time', cls: 'wide' },
        { text: 'F', cls: 'num wide' }, { text: 'Size', cls: 'num wide' }, { text: '%', cls: 'num wide' }, { text: 'Title' },
        { text: 'Keywords', cls: 'wide' }, { text: 'Mark' }],
      rows, e => e.colour !== 'black' ? e.colour : null));
    const pages = Math.max(1, Math.ceil(d.total / d.pageSize));
    note.textContent = `${d.view}: ${d.total} of ${d.directory} files`;
    pager.replaceChildren(
      el('button', { type: 'button', disabled: state.page === 0, on: { click: () => { state.page--; load(); } }, text: '‹ Newer' }),
      el('span', { id: 'dir-page', text: `Page ${d.page + 1} of ${pages}` }),
      el('button', { type: 'button', disabled: state.page + 1 >= pages, on: { click: () => { state.page++; load(); } }, text: 'Older ›' }));
  };
  viewSelect.addEventListener('change', () => { state.view = viewSelect.value; state.page = 0; load(); });
  const search = el('form', { class: 'search', on: { submit: ev => { ev.preventDefault(); state.page = 0; load(); } } },
    el('label', {}, 'View', viewSelect),
    ...fields.map(f => el('label', {}, f[0].toUpperCase() + f.slice(1), inputs[f])),
    el('button', { type: 'submit', text: 'Search' }),
    el('button', { type: 'button', text: 'Clear', on: { click: () => { fields.forEach(f => { inputs[f].value = ''; }); state.page = 0; load(); } } }));
  main.replaceChildren(el('h1', { text: 'Directory' }), el('section', { class: 'card' }, search, note, list, pager));
  await load();
}

function markButton(entry, status, label, reload) {
  return el('button', {
    type: 'button', class: 'mark', 'data-file': entry.number, 'data-status': status, title: `Mark ${entry.number} ${status}`,
    on: {
      click: async ev => {
        ev.target.disabled = true;
        try { await post('/api/mark', { file: entry.number, status }); await reload(); } catch (e) { alert(e.message); ev.target.disabled = false; }
      },
    },
  }, label);
}

// --- Messages and files ----------------------------------------------------

async function pageMessages(main) {
  const d = await getJson('/api/files');
  const reader = el('section', { class: 'card', id: 'reader', hidden: true });
  const read = async path => {
    try {
      const m = await getJson(`/api/message?path=${encodeURIComponent(path)}`);
      reader.replaceChildren(el('h2', { text: m.title ?? m.path }), el('p', { class: 'muted', text: m.path }),
        el('pre', { class: 'message', id: 'message-text', text: m.text }));
    } catch (e) { showError(reader, e); }
    reader.hidden = false;
    reader.scrollIntoView();
  };
  const files = d.files.length ? table(
    [{ text: 'File' }, { text: 'Title' }, { text: 'Size', cls: 'num wide' }, { text: 'Received', cls: 'wide' }, { text: '' }],
    d.files.map(f => ({
      cells: [td(f.path, 'mono'), td(f.title ?? '', 'title'), td(bytes(f.size), 'num wide'), td(utc(f.modified), 'mono wide'),
        el('td', { class: 'marks' }, el('button', { type: 'button', class: 'mark', on: { click: () => read(f.path) }, text: 'Read' }), ' ',
          el('a', { href: `/download?path=${encodeURIComponent(f.path)}`, download: '', text: 'Download' }))],
    }))) : el('p', { class: 'muted', text: 'No file has been received yet.' });
  const uploads = d.uploads.length ? table(
    [{ text: 'File' }, { text: 'State' }, { text: 'Size', cls: 'num' }, { text: 'Since' }],
    d.uploads.map(u => ({ cells: [td(u.name, 'mono'), td(u.state), td(bytes(u.size), 'num'), td(utc(u.modified), 'mono')] })))
    : el('p', { class: 'muted', text: 'The upload queue is empty.' });
  main.replaceChildren(el('h1', { text: 'Messages and files' }), reader, card('Received files', files), card('Upload queue', uploads));
}

// --- History ---------------------------------------------------------------

async function pageHistory(main) {
  const days = Number(new URLSearchParams(location.search).get('days')) || 28;
  const d = await getJson(`/api/history?days=${days}`);
  const rows = d.passes.slice().reverse().map(p => ({
    cells: [td(utcMinute(p.start), 'mono'), td(span(p.end - p.start), 'num wide'), td(String(p.bytes), 'num'), td(String(p.bps), 'num wide'),
      td(`${p.efficiency} %`, 'num wide'), td(String(p.files), 'num'), td(p.uploads.join('; '), 'wide')],
  }));
  const choose = el('select', { 'aria-label': 'Days', on: { change: ev => { location.search = `?days=${ev.target.value}`; } } },
    ...[7, 28, 90, 365].map(n => el('option', { value: n, selected: n === days, text: `last ${n} days` })));
  main.replaceChildren(
    el('h1', { text: 'History' }),
    el('p', {}, choose, ` ${d.passes.length} pass(es)`),
    el('div', { class: 'grid' },
      card('Bytes per pass', el('img', { class: 'chart', src: `/chart/bytes.svg?days=${days}`, alt: 'Bytes received per pass' })),
      card('Files per pass', el('img', { class: 'chart', src: `/chart/files.svg?days=${days}`, alt: 'Files finished per pass' }))),
    card('Passes', d.passes.length ? table(
      [{ text: 'Started (UTC)' }, { text: 'Length', cls: 'num wide' }, { text: 'Bytes', cls: 'num' }, { text: 'BPS', cls: 'num wide' },
        { text: 'Efficiency', cls: 'num wide' }, { text: 'Files', cls: 'num' }, { text: 'Uploads', cls: 'wide' }], rows)
      : el('p', { class: 'muted', text: 'No pass in this time.' })));
}

// --- Next passes -----------------------------------------------------------

async function pagePasses(main) {
  const d = await getJson('/api/passes');
  const underWay = d.passes.find(p => p.underWay);
  const shown = underWay || d.passes[0];
  const polar = el('img', { class: 'polar', id: 'polar', src: '/chart/polar.svg', alt: `Polar plot of the pass of ${shown?.satellite}` });
  // The track fills in as the controller is asked; during a pass the
  // satellite's place moves along it.
  setInterval(() => { polar.src = `/chart/polar.svg?t=${Date.now()}`; }, underWay ? 15000 : 30000);
  const rows = d.passes.map(p => ({
    data: p,
    cells: [td(p.satellite), td(utc(p.aos), 'mono'), td(`${p.aosAzimuth}°`, 'num wide'), td(`${p.maxElevation}°`, 'num'),
      td(utc(p.los), 'mono wide'), td(`${p.losAzimuth}°`, 'num wide'), td(span(p.los - p.aos), 'num')],
  }));
  main.replaceChildren(
    el('h1', { text: 'Next passes' }),
    shown ? card(underWay ? `${shown.satellite} is up now` : `Next: ${shown.satellite} at ${utc(shown.aos)}`, polar) : el('span'),
    card('Coming passes', d.passes.length ? table(
      [{ text: 'Satellite' }, { text: 'AOS' }, { text: 'Az', cls: 'num wide' }, { text: 'Max el', cls: 'num' }, { text: 'LOS', cls: 'wide' },
        { text: 'Az', cls: 'num wide' }, { text: 'Length', cls: 'num' }], rows, p => p.underWay ? 'red' : null)
      : el('p', { class: 'muted', text: 'No passes: the controller has no keps or no station position, or is not installed.' })));
}

// ---------------------------------------------------------------------------

const PAGES = { now: pageNow, directory: pageDirectory, messages: pageMessages, history: pageHistory, passes: pagePasses };

async function start() {
  const name = location.pathname.replace(/^\//, '') || 'now';
  for (const a of document.querySelectorAll('nav a')) a.classList.toggle('here', a.dataset.page === name);
  const main = document.getElementById('main');
  try {
    Object.assign(session, await getJson('/api/session'));
    document.getElementById('station').textContent = [session.callsign, session.satellite].filter(Boolean).join(' · ');
    const logout = document.getElementById('logout');
    if (session.login) {
      logout.hidden = false;
      logout.addEventListener('click', async () => {
        await fetch('/logout', { method: 'POST', credentials: 'same-origin', headers: { 'X-CSRF-Token': session.csrf } });
        location.href = '/login';
      });
    }
    await (PAGES[name] || pageNow)(main);
    document.body.dataset.ready = name;
  } catch (e) {
    showError(main, e);
    document.body.dataset.ready = 'error';
  }
}

document.addEventListener('DOMContentLoaded', start);
