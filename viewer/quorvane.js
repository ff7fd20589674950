// Quorvane web viewer: draws the live field in 3D with three.js (the global
// THREE) from the documents of the program that served the page. The page
// calls webGLStart() when it has loaded; from then on the script polls
// turtle, coin, card and camera several times a second (wall now and then),
// each revalidated with the ETag of the copy it holds, moves the turtles
// smoothly between two polls, and fills the score boxes score0..score29
// with each turtle's name and score. The floor is the
// program's own floor picture (/floor, with every trail and stamp), polled
// as often and fetched again only when its ETag has changed. The page's path
// names the camera: / looks down on the whole field, and the mouse or a
// finger tilts and turns that view (button or key T: straight down again);
// /alice/ rides on alice. Every turtle's name floats above it in its team's
// colour (key N hides them). A recording played back (--replay) is shown the
// same way, with a time line along the bottom: /replay says where the replay
// stands, and its controls are posted beside it (/replay/play ...); a live
// field answers that path with the page itself. The
// teacher's announcement (/say) shows in a strip along the top.
'use strict';

const POLL_MS = 200;          // turtles, coins and the camera
const REPLAY_POLL_MS = 250;   // the replay's time line
const REPLAY_RETRY_MS = 2000; // after a failed first look for a replay
const REPLAY_SPEEDS = [0.25, 0.5, 1, 2, 4, 8, 16]; // the time line's choices; the keys reach 1/16 too
const PLAY_LABEL = '\u25b6';    // signs that every font has, phones' too
const PAUSE_LABEL = '||';
const WALL_POLL_MS = 2000;    // walls change only with the maze
const SAY_POLL_MS = 1000;     // the teacher's announcement, shown for 10 s
const FIELD = 512;
const MAX_TURTLE = 30;
const WALL_HEIGHT = 15;
const WALL_THICKNESS = 3;
const WALL_TILE = 16;         // units of wall per stone tile
const BLAST_FRAMES = 25;
const TEAM_COLOURS = [[0.2, 1.0, 0.1], [0.7, 0.3, 1.0], [0.5, 0.9, 0.9], [0.1, 0.1, 1.0], [0.8, 0.9, 0.0]];
const ICON_SIZE = 18;         // pixels, the turtle picture in a score box
const TYPE_DRONE = 2;
const TYPE_OBSTACLE = 3;
const CARD_WIDTH = 75;        // field units, one texel each, as in the window
const CARD_HEIGHT = 104;
const CARD_LOW = 0.5;         // the lowest card's height; the highest lies at 1, below the coins' tops
const TOP_VIEW_NUDGE = 1e-3;  // the top view's eye this far south: north stays up on the screen
const MAX_TILT = 85;          // degrees from straight down
const STRAIGHT_DOWN_KEY = 't';
const NAMES_KEY = 'n';         // names on and off, as the window's key
const NAME_FONT_PX = 32;       // the label's text, drawn this big and scaled down
const NAME_HEIGHT = 11;        // field units
const NAME_NORTH = 16;         // the label's centre north of the turtle's
const NAME_ABOVE = 22;

const viewer = {
  base: '/',           // path prefix of the documents: the page's own path
  renderer: null,
  scene: null,
  camera: null,
  textures: [],
  floor: null,         // the floor square: stone tiles until the first floor picture
  floorTexture: null,
  floorTag: null,      // ETag of the floor picture shown
  floorName: 'floor',  // and which floor it is: 'floor', or the fine 'floor?scale=4'
  eyeHeight: 450,      // the eye's height above the floor in the last frame drawn
  documents: new Map(), // JSON document name -> { tag, body }: the last copy and its ETag
  wallGroup: null,
  wallMaterial: null,  // made with the first walls
  coinGroup: null,
  cardGroup: null,
  cardGeometry: null,
  cardMaterials: new Map(), // card number -> material with its face
  cardsShown: '',      // the card document drawn, to redraw only on a change
  controls: null,      // orbit controls of the top view
  straightDown: null,  // the button back to the view straight down
  scoreTexts: [],      // the text span of each score box
  scoreIcons: [],      // and its turtle picture
  things: new Map(),   // tid -> drawn turtle (group, bullet, blast, explosion, motion)
  cameraFrom: null,    // camera document: previous and latest, for smooth moves
  cameraTo: null,
  lastPoll: 0,
  timeline: null,      // the replay's time line and its controls, made for a replay only
  namesShown: true,    // the turtles' names above them (key n)
  imageSuffix: '',     // '.png' for the files of the viewer that needs no server
  local: null,         // that viewer's recording: { player, floor }, once one is opened
};

function webGLStart() {
  const result = document.getElementById('result');
  if (typeof THREE === 'undefined') {
    if (result) result.textContent = 'three.js did not load';
    return;
  }
  const path = window.location.pathname;
  viewer.base = path.endsWith('/') ? path : path + '/';
  const standalone = isStandalone();
  if (standalone) {
    viewer.base = path.slice(0, path.lastIndexOf('/') + 1);
    viewer.imageSuffix = '.png';
  }
  setUpScene();
  styleScoreBoxes();
  setUpTopView();
  setUpPlay();
  window.addEventListener('resize', resize);
  resize();
  pollWalls();
  if (!standalone) pollFloor();
  poll();
  pollReplay();
  if (!standalone) pollSay();
  if (standalone) setUpStandalone();
  viewer.renderer.setAnimationLoop(draw);
}

// The viewer that needs no server (viewer/index.html, from any static web
// folder or a file): it opens a recording itself, named by ?replay=URL or
// dropped onto the page, reads it with viewer/recording.js (the global
// QuorvaneRecording) and plays it as the program's replay would, with the
// same time line; the documents it draws from are the recording's frames.
function isStandalone() {
  return document.body.dataset.standalone !== undefined && typeof QuorvaneRecording !== 'undefined';
}

function say(text) {
  const result = document.getElementById('result');
  if (result) result.textContent = text;
}

function openRecording(bytes, name) {
  try {
    const recording = QuorvaneRecording.readRecording(bytes);
    viewer.local = {
      player: new QuorvaneRecording.RecordingPlayer(recording, name, performance.now()),
      floor: new QuorvaneRecording.FloorPainter(recording.frames),
    };
    viewer.documents.clear();
    showTimeline(viewer.local.player.where());
  } catch (error) {
    say(name + ': ' + error.message);
  }
}

function setUpStandalone() {
  const url = new URLSearchParams(window.location.search).get('replay');
  if (url) {
    say('loading ' + url);
    fetch(url).then((response) => {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => openRecording(new Uint8Array(bytes), decodeURIComponent(url.split('/').pop())))
      .catch((error) => say(url + ': ' + error.message));
  } else {
    say('drop a Quorvane recording (.qvr) here, or open this page with ?replay=FILE');
  }
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) file.arrayBuffer().then((bytes) => openRecording(new Uint8Array(bytes), file.name));
  });
}

// A document of the recording's frame shown now, as the program would serve it.
const STRAIGHT_DOWN = { x0: 0, y0: 0, z0: 450, x1: 0, y1: 0, z1: 0 };

function localDocument(name) {
  const local = viewer.local;
  if (!local) return name === 'camera' ? STRAIGHT_DOWN : [];
  const frame = local.player.advance(performance.now());
  if (name === 'camera') return STRAIGHT_DOWN;
  if (local.floor.show(local.player.index)) showFloor(local.floor.canvas);
  return frame[name];
}

function setUpScene() {
  const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0x002040);
  const canvas = renderer.domElement;
  canvas.style.position = 'fixed';
  canvas.style.left = '0';
  canvas.style.top = '0';
  document.body.insertBefore(canvas, document.body.firstChild);
  viewer.renderer = renderer;

  for (let k = 0; k < 8; k++) viewer.textures.push(loadImage(k));

  const scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 1.2));
  const sun = new THREE.DirectionalLight(0xffffff, 2.0);
  sun.position.set(0.3, -0.4, 1);
  scene.add(sun);
  viewer.scene = scene;

  // Stone tiles until the program sends its floor picture (a program that
  // draws nothing has none).
  const stone = stoneTiles();
  stone.repeat.set(8, 8);
  viewer.floor = new THREE.Mesh(new THREE.PlaneGeometry(FIELD, FIELD),
    new THREE.MeshLambertMaterial({ map: stone, color: 0x303848 }));
  scene.add(viewer.floor);

  viewer.wallGroup = new THREE.Group();
  viewer.coinGroup = new THREE.Group();
  viewer.cardGroup = new THREE.Group();
  viewer.cardGeometry = new THREE.PlaneGeometry(CARD_WIDTH, CARD_HEIGHT);
  scene.add(viewer.wallGroup, viewer.coinGroup, viewer.cardGroup);

  viewer.camera = new THREE.PerspectiveCamera(60, 1, 1, 3000);
  viewer.cameraTo = viewer.cameraFrom = { x0: 0, y0: 0, z0: 450, x1: 0, y1: 0, z1: 0 };
}

// Image k of the program as a texture, from beside the documents (so a page
// behind a path prefix, as nginx's /field/NAME/, finds it). Every texture is
// loaded on its own (the browser fetches the image once): a clone made before
// the image has arrived would be uploaded without it.
function loadImage(k) {
  const texture = new THREE.TextureLoader().load(viewer.base + 'img/' + k + viewer.imageSuffix);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

// The top view's orbit: the eye starts straight above the centre, as the
// default camera document has it, with z up so that turning goes round the
// field's vertical axis.
function setUpTopView() {
  const camera = viewer.camera;
  camera.up.set(0, 0, 1);
  camera.position.set(0, -TOP_VIEW_NUDGE, viewer.cameraTo.z0);
  camera.lookAt(0, 0, 0);
  const controls = new THREE.OrbitControls(camera, viewer.renderer.domElement);
  controls.maxPolarAngle = THREE.MathUtils.degToRad(MAX_TILT);
  controls.saveState();
  viewer.controls = controls;

  const button = document.createElement('button');
  button.textContent = 'Straight down';
  button.title = 'Look straight down on the field again (key ' + STRAIGHT_DOWN_KEY.toUpperCase() + ')';
  button.style.cssText = 'position: fixed; top: 8px; right: 8px; z-index: 2; font: 12px sans-serif; ' +
    'color: #90ffff; background: #002040; border: 1px solid #90ffff; border-radius: 4px; padding: 4px 8px;';
  button.addEventListener('click', () => controls.reset());
  document.body.appendChild(button);
  viewer.straightDown = button;
  window.addEventListener('keydown', (event) => {
    if (event.key.toLowerCase() === STRAIGHT_DOWN_KEY && viewer.controls.enabled) controls.reset();
    if (event.key.toLowerCase() === NAMES_KEY) viewer.namesShown = !viewer.namesShown;
  });
}

// A program's own page (/play/SECRET/, which python3 -m quorvane run prints):
// the field stays straight down, and presses, drags and releases of the
// mouse on the floor (in field units, button 1 left, 2 middle, 3 right) and
// the keys pressed on the page go to the program, each posted as one line
// to /input/SECRET beside the page.
const PLAY_PATH = /\/play\/([^/]+)\/$/;
const KEY_NAMES = {
  ' ': 'space', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Enter: 'Return', Escape: 'Escape', Backspace: 'BackSpace', Tab: 'Tab', Delete: 'Delete',
};

function keyName(key) {
  if (KEY_NAMES[key]) return KEY_NAMES[key];
  return /^[A-Za-z0-9]$/.test(key) ? key : null;
}

function setUpPlay() {
  const found = PLAY_PATH.exec(viewer.base);
  if (!found) return;
  const target = viewer.base.slice(0, found.index) + '/input/' + found[1];
  viewer.controls.enabled = false;
  viewer.straightDown.style.display = 'none';
  const send = (line) => fetch(target, { method: 'POST', body: line }).catch(() => {});
  const canvas = viewer.renderer.domElement;
  const floor = new THREE.Plane(new THREE.Vector3(0, 0, 1), 0);
  const ray = new THREE.Raycaster();
  const fieldPoint = (event) => {
    const box = canvas.getBoundingClientRect();
    const pointer = new THREE.Vector2((event.clientX - box.left) / box.width * 2 - 1,
      1 - (event.clientY - box.top) / box.height * 2);
    ray.setFromCamera(pointer, viewer.camera);
    const hit = ray.ray.intersectPlane(floor, new THREE.Vector3());
    return hit && `${hit.x.toFixed(3)} ${hit.y.toFixed(3)}`;
  };
  let held = 0;
  let dragging = false;
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('pointerdown', (event) => {
    const at = fieldPoint(event);
    if (!at) return;
    held = event.button + 1;
    send(`click ${at} ${held}`);
  });
  canvas.addEventListener('pointermove', (event) => {
    const at = held && !dragging && fieldPoint(event);
    if (!at) return;
    dragging = true;   // one drag on its way at a time: the latest position counts
    send(`drag ${at} ${held}`).finally(() => { dragging = false; });
  });
  window.addEventListener('pointerup', (event) => {
    const at = held && fieldPoint(event);
    if (at) send(`release ${at} ${held}`);
    held = 0;
  });
  for (const [type, word] of [['keydown', 'keydown'], ['keyup', 'keyup']]) {
    window.addEventListener(type, (event) => {
      const name = keyName(event.key);
      if (name && !event.repeat) send(`${word} ${name}`);
    });
  }
}

function stoneTiles() {
  const stone = loadImage(7);
  stone.wrapS = stone.wrapT = THREE.RepeatWrapping;
  return stone;
}

// Each box gets a text span of its own: the last box also holds the result
// box, which its text must not replace.
function styleScoreBoxes() {
  for (let i = 0; i < MAX_TURTLE; i++) {
    const box = document.getElementById('score' + i);
    if (!box) continue;
    const text = document.createElement('span');
    box.insertBefore(text, box.firstChild);
    viewer.scoreTexts[i] = text;
    // The turtle from above, turned to its heading, on its team colour.
    const icon = document.createElement('img');
    icon.src = viewer.base + 'img/0' + viewer.imageSuffix;
    icon.width = icon.height = ICON_SIZE;
    icon.style.display = 'none';
    icon.style.verticalAlign = 'middle';
    icon.style.marginRight = '4px';
    icon.style.borderRadius = '50%';
    box.insertBefore(icon, text);
    viewer.scoreIcons[i] = icon;
    box.style.position = 'relative';
    box.style.zIndex = '1';
    box.style.pointerEvents = 'none'; // the mouse turns the field beneath
    box.style.color = '#90ffff';
    box.style.font = '14px sans-serif';
    box.style.paddingLeft = '6px';
  }
  const result = document.getElementById('result');
  if (result) {
    result.style.color = '#90ffff';
    result.style.font = '12px sans-serif';
  }
}

// The field fills the window above the replay's time line, if any.
function resize() {
  const width = window.innerWidth;
  const height = Math.max(1, window.innerHeight - (viewer.timeline ? viewer.timeline.box.offsetHeight : 0));
  viewer.renderer.setSize(width, height);
  const aspect = width / Math.max(1, height);
  viewer.camera.aspect = aspect;
  // The whole field fits from the default camera whichever side is shorter.
  const fit = 2 * Math.atan(Math.tan(Math.PI / 6) / Math.min(aspect, 1));
  viewer.camera.fov = THREE.MathUtils.radToDeg(fit);
  viewer.camera.updateProjectionMatrix();
}

// A JSON document, revalidated with the ETag of the copy last received: a
// 304 says that copy is still the field's, and it is used again. So a
// proxy in front of the program answers most polls without a body.
async function fetchJson(name) {
  if (isStandalone()) return localDocument(name);
  const held = viewer.documents.get(name);
  const headers = held ? { 'If-None-Match': held.tag } : {};
  const response = await fetch(viewer.base + name, { cache: 'no-store', headers });
  if (response.status === 304 && held) return held.body;
  const body = await response.json();
  const tag = response.headers.get('ETag');
  if (tag) viewer.documents.set(name, { tag, body });
  else viewer.documents.delete(name);
  return body;
}

async function poll() {
  const started = performance.now();
  try {
    const [turtles, coins, cards, camera] = await Promise.all(
      [fetchJson('turtle'), fetchJson('coin'), fetchJson('card'), fetchJson('camera')]);
    // Every move starts where the last one has got to, so the new targets
    // are set before the clock of the next ease starts.
    showTurtles(turtles);
    showCoins(coins);
    showCards(cards);
    viewer.cameraFrom = currentCamera();
    viewer.cameraTo = camera;
    viewer.lastPoll = performance.now();
    if (!isStandalone() || viewer.local) showResult(turtles);
  } catch (error) {
    const result = document.getElementById('result');
    if (result) result.textContent = 'no connection to the field';
  }
  setTimeout(poll, Math.max(0, POLL_MS - (performance.now() - started)));
}

// The replay's position, while the field is a replay; the first answer that
// is not JSON (a live field's page) ends the polling.
async function pollReplay() {
  let wait = REPLAY_POLL_MS;
  if (isStandalone()) {
    if (viewer.local) showTimeline(viewer.local.player.where());
    setTimeout(pollReplay, wait);
    return;
  }
  try {
    const response = await fetch(viewer.base + 'replay', { cache: 'no-store' });
    if (!(response.headers.get('Content-Type') || '').startsWith('application/json')) return;
    showTimeline(await response.json());
  } catch (error) {
    wait = REPLAY_RETRY_MS;
  }
  setTimeout(pollReplay, wait);
}

function clockText(seconds) {
  const minutes = Math.floor(seconds / 60);
  const rest = (seconds - 60 * minutes).toFixed(1).padStart(4, '0');
  return minutes + ':' + rest;
}

function speedText(speed) {
  return speed >= 1 ? '\u00d7' + speed : '\u00d71/' + Math.round(1 / speed);
}

// One replay for every viewer, as the field is one: a control moves it for
// all (the first to press play starts it), and its answer is the position.
async function replayControl(action, value) {
  if (viewer.local) {
    viewer.local.player.control(action, value, performance.now());
    showTimeline(viewer.local.player.where());
    return;
  }
  const target = viewer.base + 'replay/' + action + (value === undefined ? '' : '/' + value);
  try {
    const response = await fetch(target, { method: 'POST' });
    showTimeline(await response.json());
  } catch (error) {
    // The next poll shows where the replay stands.
  }
}

function timelineButton(label, title, action) {
  const button = document.createElement('button');
  button.textContent = label;
  button.title = title;
  button.style.cssText = 'font: 14px sans-serif; color: #90ffff; background: #002040; min-width: 34px; ' +
    'border: 1px solid #90ffff; border-radius: 4px; padding: 3px 6px;';
  button.addEventListener('click', action);
  return button;
}

// The time line: play or pause, a single step, back to the start, a slider
// to any frame, the speed, and the round's name with where the replay
// stands. It has a strip of its own along the bottom, and the field is drawn
// above it, so it covers neither the field nor the cards at any size.
function makeTimeline() {
  const box = document.createElement('div');
  box.id = 'timeline';
  box.style.cssText = 'position: fixed; left: 0; right: 0; bottom: 0; z-index: 3; display: flex; ' +
    'flex-wrap: wrap; align-items: center; gap: 6px; padding: 6px 8px; background: #002040; ' +
    'border-top: 1px solid #204050; color: #90ffff; font: 12px sans-serif;';
  const play = timelineButton(PLAY_LABEL, 'Play or pause (space)', () =>
    replayControl(viewer.timeline.at && !viewer.timeline.at.paused ? 'pause' : 'play'));
  play.id = 'replay-play';
  const step = timelineButton('\u25b6|', 'The next frame, paused (.)', () => replayControl('step'));
  step.id = 'replay-step';
  const restart = timelineButton('|\u25c0', 'Back to the first frame', () => replayControl('restart'));
  restart.id = 'replay-restart';
  const slider = document.createElement('input');
  slider.id = 'replay-seek';
  slider.type = 'range';
  slider.min = '1';
  slider.value = '1';
  slider.title = 'Go to a frame';
  slider.style.cssText = 'flex: 1 1 160px; min-width: 120px;';
  // While it is dragged the slider is the viewer's, not the polls'.
  slider.addEventListener('input', () => { viewer.timeline.seeking = true; });
  slider.addEventListener('change', () => {
    viewer.timeline.seeking = false;
    replayControl('seek', slider.value);
  });
  const speed = document.createElement('select');
  speed.id = 'replay-speed';
  speed.title = 'Speed';
  speed.style.cssText = 'font: 12px sans-serif; color: #90ffff; background: #002040; border: 1px solid #90ffff;';
  for (const x of REPLAY_SPEEDS) speed.add(new Option(speedText(x), String(x)));
  speed.addEventListener('change', () => replayControl('speed', speed.value));
  const text = document.createElement('span');
  text.id = 'timeline-text';
  text.style.cssText = 'flex: 1 1 100%; white-space: nowrap; overflow: hidden; text-overflow: ellipsis;';
  box.append(restart, play, step, slider, speed, text);
  document.body.appendChild(box);
  viewer.timeline = { box, play, slider, speed, text, at: null, seeking: false };
  new ResizeObserver(resize).observe(box);
  window.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) return;
    const at = viewer.timeline.at;
    if (event.key === ' ') replayControl(at && !at.paused ? 'pause' : 'play');
    else if (event.key === '.') replayControl('step');
    else if (event.key === ']' && at) replayControl('speed', Math.min(16, at.speed * 2));
    else if (event.key === '[' && at) replayControl('speed', Math.max(1 / 16, at.speed / 2));
    else return;
    event.preventDefault();
  });
}

function showTimeline(at) {
  if (!viewer.timeline) makeTimeline();
  const line = viewer.timeline;
  line.at = at;
  line.play.textContent = at.paused || at.ended ? PLAY_LABEL : PAUSE_LABEL;
  line.slider.max = String(Math.max(1, at.frames));
  if (!line.seeking) line.slider.value = String(Math.max(1, at.frame));
  const listed = REPLAY_SPEEDS.includes(at.speed);
  if (listed) line.speed.value = String(at.speed);
  const state = at.ended ? 'end' : at.paused ? 'paused' : 'playing';
  line.text.textContent = (at.name ? at.name + ': ' : '') + 'replay ' + clockText(at.time) + ' / ' +
    clockText(at.duration) + ' ' + speedText(at.speed) + ' ' + state + ', frame ' + at.frame + ' of ' + at.frames;
}

// The floor picture, revalidated on every poll: only a 200 (a new picture)
// brings pixels, which then replace the floor texture's.
// An eye that comes close (zoomed in, or riding along) gets the fine floor,
// four pixels a field unit, so that the trails stay sharp; until the program
// has drawn it (a 404 at first) the floor shown stays.
async function pollFloor() {
  const started = performance.now();
  try {
    const name = viewer.eyeHeight < FINE_FLOOR_BELOW ? 'floor?scale=4' : 'floor';
    if (name !== viewer.floorName) viewer.floorTag = null;
    const headers = viewer.floorTag ? { 'If-None-Match': viewer.floorTag } : {};
    const response = await fetch(viewer.base + name, { cache: 'no-store', headers });
    if (response.status === 200) {
      const tag = response.headers.get('ETag');
      showFloor(await decodeImage(await response.blob()));
      viewer.floorTag = tag;
      viewer.floorName = name;
    }
  } catch (error) {
    // The next poll tries again.
  }
  setTimeout(pollFloor, Math.max(0, POLL_MS - (performance.now() - started)));
}

async function decodeImage(blob) {
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    return image;
  } finally {
    URL.revokeObjectURL(url);
  }
}

// The floor as the window shows it: its texels unlit and unfiltered.
function showFloor(image) {
  if (!viewer.floorTexture) {
    const texture = new THREE.Texture(image);
    texture.colorSpace = THREE.SRGBColorSpace;
    texture.magFilter = THREE.NearestFilter;
    texture.minFilter = THREE.LinearFilter;
    texture.generateMipmaps = false;
    viewer.floorTexture = texture;
    viewer.floor.material.dispose();
    viewer.floor.material = new THREE.MeshBasicMaterial({ map: texture });
  }
  viewer.floorTexture.image = image;
  viewer.floorTexture.needsUpdate = true;
}

// The announcement strip, made on the first announcement.
function showAnnouncement(text) {
  let strip = document.getElementById('announcement');
  if (!strip && !text) return;
  if (!strip) {
    strip = document.createElement('div');
    strip.id = 'announcement';
    strip.style.cssText = 'position:fixed;top:0;left:0;right:0;padding:6px 12px;font:bold 18px sans-serif;' +
      'color:#ffe633;background:rgba(0,0,0,0.75);z-index:10';
    document.body.appendChild(strip);
  }
  strip.textContent = text;
  strip.hidden = !text;
}

async function pollSay() {
  try {
    showAnnouncement((await fetchJson('say')).text);
  } catch (error) {
    // The next poll tries again.
  }
  setTimeout(pollSay, SAY_POLL_MS);
}

async function pollWalls() {
  try {
    showWalls(await fetchJson('wall'));
  } catch (error) {
    // The next poll tries again.
  }
  setTimeout(pollWalls, WALL_POLL_MS);
}

function clearGroup(group) {
  for (const child of [...group.children]) {
    group.remove(child);
    child.geometry.dispose();
  }
}

// A wall box whose stone repeats along it, one tile per WALL_TILE units.
function wallGeometry(length) {
  const geometry = new THREE.BoxGeometry(length + WALL_THICKNESS, WALL_THICKNESS, WALL_HEIGHT);
  const uv = geometry.attributes.uv;
  for (let i = 0; i < uv.count; i++) uv.setX(i, uv.getX(i) * Math.max(1, length / WALL_TILE));
  return geometry;
}

function showWalls(walls) {
  clearGroup(viewer.wallGroup);
  if (!viewer.wallMaterial)
    viewer.wallMaterial = new THREE.MeshLambertMaterial({ map: stoneTiles(), color: 0xd8d8a8 });
  for (const w of walls) {
    const dx = w.x2 - w.x1;
    const dy = w.y2 - w.y1;
    const length = Math.hypot(dx, dy);
    const box = new THREE.Mesh(wallGeometry(length), viewer.wallMaterial);
    // The stone face stands just inside the wall, on the side of its normal.
    box.position.set((w.x1 + w.x2) / 2 + w.nx * WALL_THICKNESS / 2,
      (w.y1 + w.y2) / 2 + w.ny * WALL_THICKNESS / 2, WALL_HEIGHT / 2);
    box.rotation.z = Math.atan2(dy, dx);
    viewer.wallGroup.add(box);
  }
}

function showCoins(coins) {
  clearGroup(viewer.coinGroup);
  const material = new THREE.MeshLambertMaterial({ color: 0xffd040, emissive: 0x403000 });
  for (const c of coins) {
    const coin = new THREE.Mesh(new THREE.CylinderGeometry(5, 5, 1.5, 16), material);
    coin.rotation.x = Math.PI / 2;
    coin.position.set(c.x, c.y, 1);
    viewer.coinGroup.add(coin);
  }
}

// Card n's face, loaded the first time the card is laid.
function cardMaterial(n) {
  let material = viewer.cardMaterials.get(n);
  if (!material) {
    const face = new THREE.TextureLoader().load(viewer.base + 'card/' + n + viewer.imageSuffix);
    face.colorSpace = THREE.SRGBColorSpace;
    face.magFilter = THREE.NearestFilter;
    material = new THREE.MeshBasicMaterial({ map: face, transparent: true, depthWrite: false });
    viewer.cardMaterials.set(n, material);
  }
  return material;
}

// The cards bottom first, as the document lists them: each drawn after and a
// little above the one before, so the later covers the earlier wherever the
// two overlap, as in the window.
function showCards(cards) {
  const shown = JSON.stringify(cards);
  if (shown === viewer.cardsShown) return;
  viewer.cardsShown = shown;
  viewer.cardGroup.clear(); // the geometry is shared and stays
  cards.forEach((c, i) => {
    const card = new THREE.Mesh(viewer.cardGeometry, cardMaterial(c.card));
    card.position.set(c.x + CARD_WIDTH / 2, c.y + CARD_HEIGHT / 2,
      CARD_LOW + (1 - CARD_LOW) * (i + 1) / cards.length);
    card.renderOrder = i;
    viewer.cardGroup.add(card);
  });
}

function teamColour(team) {
  return TEAM_COLOURS[((team % 5) + 5) % 5];
}

function teamMaterial(team) {
  const [r, g, b] = teamColour(team);
  return new THREE.MeshLambertMaterial({ color: new THREE.Color(r, g, b) });
}

// The walking turtle, in body coordinates: x forward, y left, z up.
function turtleModel(team) {
  const material = teamMaterial(team);
  const group = new THREE.Group();
  const shell = new THREE.Mesh(new THREE.SphereGeometry(10, 16, 12), material);
  shell.scale.set(1, 0.7, 0.5);
  shell.position.z = 5;
  const head = new THREE.Mesh(new THREE.SphereGeometry(2.5, 8, 8), material);
  head.position.set(11.5, 0, 5);
  const tail = new THREE.Mesh(new THREE.ConeGeometry(1, 6, 8), material);
  tail.rotation.z = Math.PI / 2;
  tail.position.set(-11, 0, 5);
  group.add(shell, head, tail);
  const legs = [[-5, 8], [5, 8], [-5, -8], [5, -8]].map(([x, y]) => {
    const leg = new THREE.Mesh(new THREE.SphereGeometry(2, 8, 8), material);
    leg.position.set(x, y, 3);
    group.add(leg);
    return leg;
  });
  return { group, head, legs };
}

function flatSprite(texture, size, height) {
  const sprite = new THREE.Mesh(new THREE.PlaneGeometry(size, size),
    new THREE.MeshBasicMaterial({ map: texture, transparent: true }));
  sprite.position.z = height;
  return sprite;
}

function glow(texture, colour, size) {
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({
    map: texture, color: colour, transparent: true, depthWrite: false, blending: THREE.AdditiveBlending,
  }));
  sprite.scale.set(size, size, 1);
  sprite.visible = false;
  return sprite;
}

// A drone: a glazed ring doughnut, as the field display shows it.
function doughnut() {
  const ring = new THREE.Mesh(new THREE.TorusGeometry(7, 3, 10, 24),
    new THREE.MeshLambertMaterial({ color: 0xff70b0, emissive: 0x301020 }));
  ring.position.z = 2;
  return ring;
}

// One drawn turtle: its body (model or sprite) and its bullet, blast and
// explosion, rebuilt when its kind or team changes.
function makeThing(t) {
  const thing = { type: t.type, team: t.team, model: null, body: null };
  if (t.type === TYPE_OBSTACLE) {
    thing.body = flatSprite(viewer.textures[7], 20, 3);
  } else if (t.type === TYPE_DRONE) {
    thing.body = doughnut();
  } else {
    thing.model = turtleModel(t.team);
    thing.body = thing.model.group;
  }
  thing.root = new THREE.Group();
  thing.root.add(thing.body);
  thing.bullet = new THREE.Mesh(new THREE.SphereGeometry(5, 16, 16),
    new THREE.MeshLambertMaterial({ color: 0xffe680, emissive: 0xffcc00 }));
  thing.blast = glow(viewer.textures[5], 0xffcc40, 30);
  thing.explosion = glow(viewer.textures[6], 0xff3300, 40);
  viewer.scene.add(thing.root, thing.bullet, thing.blast, thing.explosion);
  thing.from = thing.to = { x: t.x, y: t.y, head: t.head };
  thing.stride = 0;
  return thing;
}

// A turtle's name in its team's colour, floating above it and facing the
// eye, so a spectator can tell the bots apart (as the window's n shows them).
function nameLabel(name, team) {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  const font = `bold ${NAME_FONT_PX}px sans-serif`;
  context.font = font;
  canvas.width = Math.max(1, Math.ceil(context.measureText(name).width) + 8);
  canvas.height = NAME_FONT_PX + 8;
  context.font = font;
  context.textBaseline = 'middle';
  context.lineWidth = 4;
  context.strokeStyle = 'rgba(0, 0, 0, 0.8)';
  context.strokeText(name, 4, canvas.height / 2);
  const [r, g, b] = teamColour(team);
  context.fillStyle = `rgb(${r * 255}, ${g * 255}, ${b * 255})`;
  context.fillText(name, 4, canvas.height / 2);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: texture, depthTest: false, transparent: true }));
  sprite.scale.set(NAME_HEIGHT * canvas.width / canvas.height, NAME_HEIGHT, 1);
  sprite.renderOrder = 10;
  return sprite;
}

// The label follows the turtle's name, made again when the name changes.
function showName(thing, name) {
  if (thing.name === name) return;
  if (thing.label) {
    viewer.scene.remove(thing.label);
    thing.label.material.map.dispose();
    thing.label.material.dispose();
  }
  thing.name = name;
  thing.label = name ? nameLabel(name, thing.team) : null;
  if (thing.label) viewer.scene.add(thing.label);
}

function dropThing(tid) {
  const thing = viewer.things.get(tid);
  if (!thing) return;
  viewer.scene.remove(thing.root, thing.bullet, thing.blast, thing.explosion);
  showName(thing, '');
  viewer.things.delete(tid);
}

function showTurtles(turtles) {
  const seen = new Set();
  for (const t of turtles) {
    if (!t.alive) continue;
    seen.add(t.tid);
    let thing = viewer.things.get(t.tid);
    if (thing && (thing.type !== t.type || thing.team !== t.team)) {
      dropThing(t.tid);
      thing = null;
    }
    if (!thing) {
      thing = makeThing(t);
      viewer.things.set(t.tid, thing);
    }
    thing.from = motionNow(thing);
    thing.to = { x: t.x, y: t.y, head: t.head };
    showName(thing, thing.model && viewer.namesShown ? t.name : '');
    thing.hidden = Boolean(t.hidden);   // a client's hideturtle()
    thing.bullet.visible = t.firing;
    thing.bullet.position.set(t.bx, t.by, 3);
    thing.blast.visible = t.bttf > 0;
    thing.blast.material.opacity = t.bttf / BLAST_FRAMES;
    thing.blast.position.set(t.bx, t.by, 3);
    thing.explosion.visible = t.ttl > 0;
    thing.explosion.position.set(t.x, t.y, 3);
  }
  for (const tid of [...viewer.things.keys()])
    if (!seen.has(tid)) dropThing(tid);
  fillScoreBoxes(turtles);
}

function fillScoreBoxes(turtles) {
  const byTid = new Map(turtles.map((t) => [t.tid, t]));
  for (let i = 0; i < MAX_TURTLE; i++) {
    const box = viewer.scoreTexts[i];
    if (!box) continue;
    const t = byTid.get(i);
    const shown = t && t.alive && t.type !== TYPE_DRONE && t.type !== TYPE_OBSTACLE;
    const text = shown ? (t.name || 'turtle ' + i) + ': ' + t.score : '';
    if (box.textContent !== text) box.textContent = text;
    const icon = viewer.scoreIcons[i];
    icon.style.display = shown ? 'inline-block' : 'none';
    if (shown) {
      const [r, g, b] = teamColour(t.team);
      icon.style.backgroundColor = `rgb(${r * 255}, ${g * 255}, ${b * 255})`;
      // The picture's head points west (180 degrees); CSS turns clockwise.
      icon.style.transform = `rotate(${180 - t.head}deg)`;
    }
  }
}

function showResult(turtles) {
  const result = document.getElementById('result');
  if (!result) return;
  const alive = turtles.filter((t) => t.alive).length;
  const time = turtles.length ? turtles[0].time : '';
  result.textContent = alive + (alive === 1 ? ' turtle' : ' turtles') + (time !== '' ? ' @ ' + time : '');
}

// Between two polls every position eases from the previous to the latest.
function progress() {
  return Math.min(1, (performance.now() - viewer.lastPoll) / POLL_MS);
}

function blendAngle(a, b, s) {
  const turn = ((b - a) % 360 + 540) % 360 - 180;
  return a + turn * s;
}

function motionNow(thing) {
  const s = progress();
  return {
    x: thing.from.x + (thing.to.x - thing.from.x) * s,
    y: thing.from.y + (thing.to.y - thing.from.y) * s,
    head: blendAngle(thing.from.head, thing.to.head, s),
  };
}

function currentCamera() {
  const s = progress();
  const a = viewer.cameraFrom;
  const b = viewer.cameraTo;
  const mix = (k) => a[k] + (b[k] - a[k]) * s;
  return { x0: mix('x0'), y0: mix('y0'), z0: mix('z0'), x1: mix('x1'), y1: mix('y1'), z1: mix('z1') };
}

function looksDown(c) {
  return Math.abs(c.z0 - c.z1) > 0.99 * Math.hypot(c.x1 - c.x0, c.y1 - c.y0, c.z1 - c.z0);
}

// Where the eye is this frame. A camera document that looks straight down is
// the top view, which the orbit controls turn and tilt; any other is a ride
// along, eased from poll to poll. Coming back to the top view starts it
// straight down again.
function placeCamera() {
  const camera = viewer.camera;
  const controls = viewer.controls;
  const top = looksDown(viewer.cameraTo);
  if (top !== controls.enabled) {
    controls.enabled = top;
    viewer.straightDown.style.display = top ? '' : 'none';
    camera.up.set(0, 0, 1);
    if (top) controls.reset();
  }
  if (top) {
    controls.update();
    const p = camera.position;
    return { x0: p.x, y0: p.y, z0: p.z };
  }
  const c = currentCamera();
  // Eased from straight down, north is up on the screen; otherwise the sky is.
  if (looksDown(c)) camera.up.set(0, 1, 0);
  else camera.up.set(0, 0, 1);
  camera.position.set(c.x0, c.y0, c.z0);
  camera.lookAt(c.x1, c.y1, c.z1);
  return c;
}

const RIDE_DISTANCE = 5;  // a camera this close stands in a turtle, which it then does not draw
const FINE_FLOOR_BELOW = 250; // an eye lower than this asks for the fine floor

function draw() {
  const eye = placeCamera();
  viewer.eyeHeight = eye.z0;
  for (const thing of viewer.things.values()) {
    const m = motionNow(thing);
    thing.root.visible = !thing.hidden &&
      (Math.hypot(eye.x0 - m.x, eye.y0 - m.y) > RIDE_DISTANCE || eye.z0 > 2 * WALL_HEIGHT);
    thing.root.position.set(m.x, m.y, 0);
    if (thing.label) {
      thing.label.visible = thing.root.visible;
      thing.label.position.set(m.x, m.y + NAME_NORTH, NAME_ABOVE);
    }
    thing.root.rotation.z = THREE.MathUtils.degToRad(m.head);
    if (thing.model) {
      thing.stride = Math.hypot(m.x - thing.to.x, m.y - thing.to.y);
      const phase = Math.sin(performance.now() / 90) * Math.min(2, thing.stride);
      const [rearLeft, frontLeft, rearRight, frontRight] = thing.model.legs;
      rearLeft.position.x = -5 + phase;
      frontLeft.position.x = 5 - phase;
      rearRight.position.x = -5 - phase;
      frontRight.position.x = 5 + phase;
      thing.model.head.position.z = 5 + phase * 0.25;
    }
  }
  viewer.renderer.render(viewer.scene, viewer.camera);
}
