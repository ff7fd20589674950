// Quorvane recordings read in the browser, for the viewer that needs no
// server (viewer/index.html): the file's zlib streams inflated with pako's
// low-level API (which says where each stream ends, so the next one can be
// found), each record applied to the state of the one before it as the
// program's own reader does (record/frame_codec.cpp, record/step_codec.cpp,
// record/mark_codec.cpp), and every frame kept as the documents the viewer
// draws from: the turtles, coins, cards and walls as the program's JSON has
// them, the floor's colour, and the floor marks with their owners. Bundled
// by esbuild as the global QuorvaneRecording (recording.min.js).
import { ZStream, Z_NO_FLUSH, Z_OK, Z_STREAM_END, zlibInflate, zlibInflateEnd, zlibInflateInit } from 'pako';

const MAGIC = 'QVRECORD';
const HEADER_SIZE = 12;
const OLDEST_VERSION = 2; // the first with the turtles' generations and the battle steps
const NEWEST_VERSION = 3;
const MAX_TURTLE = 30;
const MAX_COIN = 300;
const MAX_CARD = 53;
const MAX_WALL = 700;
const MAX_POLYGON_CORNERS = 6;
const FRAME_RECORD = 1;
const OUT_CHUNK = 1 << 16;

const SECTION = { key: 0x1, modes: 0x2, walls: 0x4, coins: 0x8, cards: 0x10, repaint: 0x20, erased: 0x40 };
const MEMBER = {
  flags: 0x1, events: 0x2, x: 0x4, y: 0x8, head: 0x10, bx: 0x20, by: 0x40, ttl: 0x80,
  blast: 0x100, score: 0x200, team: 0x400, ncoin: 0x800, name: 0x1000, generation: 0x2000,
};
const FLAG = { alive: 0x1, firing: 0x80, obstacle: 0x400, drone: 0x800, hidden: 0x4000 };
const EVENT = { gotHit: 0x1, collide: 0x2 | 0x4 | 0x8 | 0x10, detected: 0x40 | 0x80, gotMsg: 0x100 };
const COIN_ACTIVE = 0x1;
const CARD_ACTIVE = 0x1;
const WALL_BACK_FACE = 0x1;
const PIECES = ['none', 'line', 'point', 'polygon'];
// The points and widths each curve call takes (sim/trails.cpp).
const CURVE_ARITY = [[0, 0], [3, 2], [4, 2], [2, 2], [3, 3], [4, 4]];
const STEP = { bullet: 0x1, bulletStop: 0x2, turtle: 0x4, blast: 0x10 };
const DRAWN = {
  placeBefore: 0x1, x: 0x2, y: 0x4, head: 0x8, ttl: 0x10, score: 0x20, ncoin: 0x40, team: 0x80, flags: 0x100,
  eye: 0x200, radar: 0x400,
};
const TARGET_GIVEN = 2;

class RecordingError extends Error {}

// Every stream's bytes, inflated; a stream cut off keeps what it gave.
function inflateStreams(file) {
  const pieces = [];
  let at = HEADER_SIZE;
  while (at < file.length) {
    const strm = new ZStream();
    zlibInflateInit(strm);
    strm.input = file;
    strm.next_in = at;
    strm.avail_in = file.length - at;
    let status;
    do {
      strm.output = new Uint8Array(OUT_CHUNK);
      strm.next_out = 0;
      strm.avail_out = OUT_CHUNK;
      status = zlibInflate(strm, Z_NO_FLUSH);
      pieces.push(strm.output.subarray(0, OUT_CHUNK - strm.avail_out));
    } while (status === Z_OK && (strm.avail_in > 0 || strm.avail_out === 0));
    zlibInflateEnd(strm);
    if (status !== Z_STREAM_END) break;
    at = strm.next_in;
  }
  const whole = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  let filled = 0;
  for (const p of pieces) {
    whole.set(p, filled);
    filled += p.length;
  }
  return whole;
}

// Little-endian numbers, seven-bit variable-length integers (signed ones
// zigzagged), doubles as their eight bytes, texts as a length and bytes;
// a read past the end makes the reader not ok.
class Reader {
  constructor(bytes, from = 0, to = bytes.length) {
    this.bytes = bytes;
    this.at = from;
    this.end = to;
    this.ok = true;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  u8() {
    if (this.at >= this.end) {
      this.ok = false;
      return 0;
    }
    return this.bytes[this.at++];
  }

  uvar() {
    let value = 0;
    let scale = 1;
    for (let k = 0; k < 10; k++) {
      const b = this.u8();
      value += (b & 0x7f) * scale;
      if (!(b & 0x80)) return value;
      scale *= 128;
    }
    this.ok = false;
    return 0;
  }

  svar() {
    const v = this.uvar();
    // The zigzag: even numbers are n / 2, odd ones -(n + 1) / 2.
    return v % 2 === 0 ? v / 2 : -(v + 1) / 2;
  }

  f64() {
    if (this.end - this.at < 8) {
      this.ok = false;
      this.at = this.end;
      return 0;
    }
    const v = this.view.getFloat64(this.at, true);
    this.at += 8;
    return v;
  }

  text() {
    const n = this.uvar();
    if (!this.ok || n > this.end - this.at) {
      this.ok = false;
      this.at = this.end;
      return '';
    }
    const s = new TextDecoder('utf-8').decode(this.bytes.subarray(this.at, this.at + n));
    this.at += n;
    return s;
  }

  point() {
    return { x: this.f64(), y: this.f64() };
  }

  rgb() {
    return [this.f64(), this.f64(), this.f64()];
  }
}

function blankTurtle() {
  return {
    flags: 0, events: 0, x: 0, y: 0, head: 0, bx: 0, by: 0, ttl: 0, blast: 0, score: 0, team: 0, ncoin: 0,
    name: '', generation: 0,
  };
}

function blankState() {
  return {
    tick: 0,
    time: 0,
    modes: { battle: 0, wallsSolid: 0, maze: 0, scores: 0, names: 0, background: [0, 0, 0], floor: [0, 0, 0],
      floorBattle: 0 },
    turtleCount: 0,
    turtles: Array.from({ length: MAX_TURTLE }, blankTurtle),
    walls: [],
    coinCount: 0,
    coinBank: 0,
    coins: Array.from({ length: MAX_COIN }, () => ({ flags: 0, x: 0, y: 0, ord: -1 })),
    cards: Array.from({ length: MAX_CARD }, () => ({ flags: 0, x: 0, y: 0 })),
    cardOrder: Array.from({ length: MAX_CARD }, (_, i) => i),
  };
}

function check(condition) {
  if (!condition) throw new RecordingError('a record that does not decode');
}

function readModes(r, s) {
  s.modes = {
    battle: r.svar(), wallsSolid: r.svar(), maze: r.svar(), scores: r.svar(), names: r.svar(),
    background: r.rgb(), floor: r.rgb(), floorBattle: r.svar(),
  };
}

function readTurtles(r, s) {
  const count = r.uvar();
  check(count <= MAX_TURTLE);
  s.turtleCount = count;
  s.turtles = s.turtles.map((was, i) => {
    if (i >= count) return blankTurtle();
    const t = { ...was };
    const m = r.uvar();
    if (m & MEMBER.flags) t.flags = r.uvar();
    if (m & MEMBER.events) t.events = r.uvar();
    if (m & MEMBER.x) t.x = r.f64();
    if (m & MEMBER.y) t.y = r.f64();
    if (m & MEMBER.head) t.head = r.f64();
    if (m & MEMBER.bx) t.bx = r.f64();
    if (m & MEMBER.by) t.by = r.f64();
    if (m & MEMBER.ttl) t.ttl = r.svar();
    if (m & MEMBER.blast) t.blast = r.svar();
    if (m & MEMBER.score) t.score = r.svar();
    if (m & MEMBER.team) t.team = r.svar();
    if (m & MEMBER.ncoin) t.ncoin = r.svar();
    if (m & MEMBER.name) t.name = r.text();
    if (m & MEMBER.generation) t.generation = r.uvar();
    return t;
  });
}

function readWalls(r, s) {
  const count = r.uvar();
  check(count <= MAX_WALL);
  s.walls = [];
  for (let i = 0; i < count; i++) {
    const w = { x1: r.f64(), y1: r.f64(), x2: r.f64(), y2: r.f64(), nx: r.f64(), ny: r.f64(), flags: r.svar() };
    s.walls.push(w);
  }
}

function readCoins(r, s) {
  s.coinCount = r.svar();
  s.coinBank = r.svar();
  const changed = r.uvar();
  check(s.coinCount >= 0 && s.coinCount <= MAX_COIN && changed <= MAX_COIN);
  s.coins = s.coins.slice();
  for (let k = 0; k < changed; k++) {
    const i = r.uvar();
    check(i < MAX_COIN);
    s.coins[i] = { flags: r.svar(), x: r.f64(), y: r.f64(), ord: r.svar() };
  }
}

function readCards(r, s) {
  s.cards = s.cards.map(() => ({ flags: r.svar(), x: r.f64(), y: r.f64() }));
  s.cardOrder = s.cardOrder.map(() => r.u8());
  check(s.cardOrder.every((slot) => slot < MAX_CARD));
}

function readErased(r) {
  const erased = [];
  const count = r.uvar();
  for (let k = 0; k < count; k++) {
    const owner = { tid: r.u8(), generation: r.uvar() };
    check(owner.tid < MAX_TURTLE);
    erased.push(owner);
  }
  return erased;
}

function readMark(r) {
  const mark = { owner: { tid: r.u8(), generation: r.uvar() }, piece: PIECES[r.u8()] };
  check(mark.piece !== undefined && mark.owner.tid < MAX_TURTLE);
  if (mark.piece !== 'none') {
    mark.size = r.f64();
    const corners = r.u8();
    check(corners <= MAX_POLYGON_CORNERS);
    mark.corners = [];
    for (let i = 0; i < corners; i++) mark.corners.push({ at: r.point(), color: r.rgb() });
  }
  const curve = r.u8();
  check(curve < CURVE_ARITY.length);
  if (curve !== 0) {
    mark.curve = { color: r.rgb(), points: [], widths: [] };
    const [points, widths] = CURVE_ARITY[curve];
    for (let i = 0; i < points; i++) mark.curve.points.push(r.point());
    for (let i = 0; i < widths; i++) mark.curve.widths.push(r.f64());
  }
  if (r.u8()) mark.label = { at: r.point(), color: r.rgb(), text: r.text() };
  return mark;
}

// The battle steps: how the sweep drew each turtle in the frame. The viewer
// draws from the turtles' end state, so they are read past.
function skipSteps(r) {
  const count = r.uvar();
  check(count <= MAX_TURTLE);
  const target = () => {
    r.svar();
    if (r.u8() === TARGET_GIVEN) r.point();
  };
  for (let k = 0; k < count; k++) {
    r.u8();
    const parts = r.uvar();
    if (parts & STEP.bullet) r.point();
    if (parts & STEP.bulletStop) r.point();
    if (parts & STEP.turtle) {
      const m = r.uvar();
      for (const bit of [DRAWN.x, DRAWN.y, DRAWN.head]) if (m & bit) r.f64();
      for (const bit of [DRAWN.ttl, DRAWN.score, DRAWN.ncoin, DRAWN.team]) if (m & bit) r.svar();
      if (m & DRAWN.flags) r.uvar();
      if (m & DRAWN.eye) target();
      if (m & DRAWN.radar) target();
    }
    if (parts & STEP.blast) {
      r.point();
      r.f64();
    }
  }
}

// One record body applied to `state` (the state after the record before);
// what the frame shows.
function readRecord(r, version, state) {
  check(r.u8() === FRAME_RECORD);
  const sections = r.uvar();
  const s = sections & SECTION.key ? blankState() : { ...state };
  s.tick = state.tick * (sections & SECTION.key ? 0 : 1) + r.svar();
  s.time = (sections & SECTION.key ? 0 : state.time) + r.svar();
  if (sections & SECTION.key) r.uvar(); // frames lost before it
  if (sections & SECTION.modes) readModes(r, s);
  readTurtles(r, s);
  if (sections & SECTION.walls) readWalls(r, s);
  if (sections & SECTION.coins) readCoins(r, s);
  if (sections & SECTION.cards) readCards(r, s);
  const erased = sections & SECTION.erased ? readErased(r) : [];
  const count = r.uvar();
  const marks = [];
  for (let k = 0; k < count; k++) marks.push(readMark(r));
  skipSteps(r);
  check(r.ok && r.at === r.end);
  return { state: s, repaint: (sections & SECTION.repaint) !== 0, erased, marks };
}

// The documents of one frame as the program serves them.
function turtleDocument(s) {
  const list = [];
  for (let tid = 0; tid < s.turtleCount; tid++) {
    const t = s.turtles[tid];
    const doc = {
      tid, time: s.tick, type: t.flags & FLAG.drone ? 2 : t.flags & FLAG.obstacle ? 3 : 1, name: t.name,
      team: t.team, x: t.x, y: t.y, head: t.head % 360, ttl: t.ttl, bx: t.bx, by: t.by, bttf: t.blast,
      score: t.score, ncoin: t.ncoin, alive: Boolean(t.flags & FLAG.alive), firing: Boolean(t.flags & FLAG.firing),
      got_hit: Boolean(t.events & EVENT.gotHit), collide: Boolean(t.events & EVENT.collide),
      detected: Boolean(t.events & EVENT.detected), got_msg: Boolean(t.events & EVENT.gotMsg),
    };
    if (t.flags & FLAG.hidden) doc.hidden = true;
    list.push(doc);
  }
  return list;
}

function coinDocument(s) {
  return s.coins.slice(0, s.coinCount).filter((c) => c.flags & COIN_ACTIVE).map((c) => ({ x: c.x, y: c.y, ord: c.ord }));
}

function cardDocument(s) {
  const list = [];
  for (let i = 0; i < MAX_CARD; i++) {
    const slot = s.cardOrder[MAX_CARD - 1 - i];
    const c = s.cards[slot];
    if (c && c.flags & CARD_ACTIVE) list.push({ card: slot + 1, x: c.x, y: c.y });
  }
  return list;
}

function wallDocument(s) {
  return s.walls.filter((w) => !(w.flags & WALL_BACK_FACE))
    .map((w) => ({ x1: w.x1, y1: w.y1, x2: w.x2, y2: w.y2, nx: w.nx, ny: w.ny }));
}

// A recording's frames from the file's bytes: the documents of each, and
// what each does to the floor. Throws a RecordingError for a file that is
// not a recording this viewer reads; a file cut off keeps its whole frames.
function readRecording(file) {
  const bytes = file instanceof Uint8Array ? file : new Uint8Array(file);
  if (bytes.length < HEADER_SIZE || new TextDecoder('latin1').decode(bytes.subarray(0, 8)) !== MAGIC)
    throw new RecordingError('not a Quorvane recording');
  const version = new DataView(bytes.buffer, bytes.byteOffset + 8, 4).getUint32(0, true);
  if (version < OLDEST_VERSION || version > NEWEST_VERSION)
    throw new RecordingError(`a recording of version ${version}, which this viewer does not read`);
  const body = inflateStreams(bytes);
  const frames = [];
  let state = blankState();
  const reader = new Reader(body);
  while (reader.at < body.length) {
    const length = reader.uvar();
    if (!reader.ok || length > body.length - reader.at) break; // cut off: the whole frames stay
    const record = new Reader(body, reader.at, reader.at + length);
    reader.at += length;
    let read;
    try {
      read = readRecord(record, version, state);
    } catch (error) {
      if (error instanceof RecordingError) break;
      throw error;
    }
    state = read.state;
    frames.push({
      tick: state.tick,
      turtle: turtleDocument(state),
      coin: coinDocument(state),
      card: cardDocument(state),
      wall: wallDocument(state),
      floorColor: state.modes.floor,
      floorBattle: state.modes.floorBattle !== 0,
      repaint: read.repaint,
      erased: read.erased,
      marks: read.marks,
    });
  }
  if (frames.length === 0) throw new RecordingError('a recording without a whole frame');
  return { version, frames };
}

const REPLAY_RATE = 100; // frames a second at speed 1, as the program's replay
const MIN_SPEED = 1 / 16;
const MAX_SPEED = 16;

// A recording played in the page, as the program's replay plays one: 100
// frames a second times the speed, paused or a frame at a time, from any
// frame; it starts paused on its first frame. `now` is in milliseconds.
class RecordingPlayer {
  constructor(recording, name, now) {
    this.frames = recording.frames;
    this.name = name;
    this.index = 0;          // the frame shown, from 0
    this.position = 0;       // frames played since the first
    this.paused = true;
    this.speed = 1;
    this.last = now;
  }

  // Moves the clock on to `now`; the frame to show.
  advance(now) {
    if (!this.paused) this.position += (now - this.last) / 1000 * REPLAY_RATE * this.speed;
    this.last = now;
    this.index = Math.min(this.frames.length - 1, Math.max(this.index, Math.floor(this.position)));
    return this.frames[this.index];
  }

  control(action, value, now) {
    this.advance(now);
    if (action === 'play') this.paused = false;
    else if (action === 'pause') this.paused = true;
    else if (action === 'step') {
      this.paused = true;
      this.index = Math.min(this.frames.length - 1, this.index + 1);
    } else if (action === 'restart') this.index = 0;
    else if (action === 'seek') this.index = Math.min(this.frames.length - 1, Math.max(0, Math.round(value) - 1));
    else if (action === 'speed') this.speed = Math.min(MAX_SPEED, Math.max(MIN_SPEED, Number(value)));
    this.position = this.index;
  }

  // Where it stands, as the program's /replay says it.
  where() {
    const last = this.frames.length - 1;
    return {
      frame: this.index + 1, frames: this.frames.length, tick: this.frames[this.index].tick,
      time: this.index / REPLAY_RATE, duration: last / REPLAY_RATE, paused: this.paused, speed: this.speed,
      ended: this.index === last, name: this.name,
    };
  }
}

const FIELD = 512;
const HALF = FIELD / 2;
const LABEL_FONT = '12px sans-serif';

function colour([r, g, b]) {
  return `rgb(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)})`;
}

function onFloor(p) {
  return [p.x + HALF, HALF - p.y];
}

// One frame's marks on the floor picture: pieces in the line, point and
// polygon styles, curve strokes through their points, stamped labels.
function drawMark(context, mark) {
  context.lineCap = context.lineJoin = 'round';
  if (mark.piece === 'line' && mark.corners.length >= 2) {
    context.strokeStyle = colour(mark.corners[0].color);
    context.lineWidth = Math.max(1, mark.size);
    context.beginPath();
    context.moveTo(...onFloor(mark.corners[0].at));
    for (const c of mark.corners.slice(1)) context.lineTo(...onFloor(c.at));
    context.stroke();
  } else if (mark.piece === 'point') {
    const size = Math.max(1, mark.size);
    for (const c of mark.corners) {
      const [x, y] = onFloor(c.at);
      context.fillStyle = colour(c.color);
      context.fillRect(x - size / 2, y - size / 2, size, size);
    }
  } else if (mark.piece === 'polygon' && mark.corners.length >= 3) {
    context.fillStyle = colour(mark.corners[0].color);
    context.beginPath();
    context.moveTo(...onFloor(mark.corners[0].at));
    for (const c of mark.corners.slice(1)) context.lineTo(...onFloor(c.at));
    context.closePath();
    context.fill('evenodd');
  }
  if (mark.curve && mark.curve.points.length >= 2) {
    const widths = mark.curve.widths;
    context.strokeStyle = colour(mark.curve.color);
    context.lineWidth = Math.max(1, widths.reduce((a, b) => a + b, 0) / widths.length);
    context.beginPath();
    context.moveTo(...onFloor(mark.curve.points[0]));
    for (const p of mark.curve.points.slice(1)) context.lineTo(...onFloor(p));
    context.stroke();
  }
  if (mark.label) {
    context.fillStyle = colour(mark.label.color);
    context.font = LABEL_FONT;
    context.fillText(mark.label.text, ...onFloor(mark.label.at));
  }
}

function sameOwner(a, b) {
  return a.tid === b.tid && a.generation === b.generation;
}

// The floor picture of a played recording on a canvas of its own: each
// frame's marks drawn as they come, and painted afresh from the last repaint
// (less the drawings erased since) for a jump or an erase.
class FloorPainter {
  constructor(frames) {
    this.frames = frames;
    this.canvas = document.createElement('canvas');
    this.canvas.width = this.canvas.height = FIELD;
    this.context = this.canvas.getContext('2d');
    this.shown = -1;
  }

  // The floor at frame `index`; true when the picture changed.
  show(index) {
    if (index === this.shown) return false;
    const next = this.frames[index];
    if (index === this.shown + 1 && !next.repaint && next.erased.length === 0) {
      for (const mark of next.marks) drawMark(this.context, mark);
    } else {
      this.paintUpTo(index);
    }
    this.shown = index;
    return true;
  }

  paintUpTo(index) {
    let start = index;
    while (start > 0 && !this.frames[start].repaint) start--;
    let kept = [];
    for (let k = start; k <= index; k++) {
      const f = this.frames[k];
      if (f.erased.length) kept = kept.filter((m) => !f.erased.some((owner) => sameOwner(owner, m.owner)));
      kept.push(...f.marks);
    }
    const base = this.frames[index];
    this.context.fillStyle = colour(base.floorBattle ? [0.25, 0.25, 0.25] : base.floorColor);
    this.context.fillRect(0, 0, FIELD, FIELD);
    for (const mark of kept) drawMark(this.context, mark);
  }
}

export { readRecording, RecordingError, RecordingPlayer, FloorPainter };
