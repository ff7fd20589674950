// Why Quorvane closed a new connection at once, as far as a client can tell
// without the protocol saying it: whether the port answers HTTP (a web port
// given by mistake), where this computer stands (private mode takes clients
// from the field's own computer only), and how many turtles the field's web
// port says are on it. Each cause comes with what to do about it. The same
// reasoning as the Python client's quorvane/refusal.py.

import http from "node:http";

const MAX_TURTLES = 30;
const MAX_CLIENTS = 10;
const PROBE_MS = 2000;
const THIS_COMPUTER = "127.0.0.1"; // the only address private mode takes
export const DEFAULT_PORT = 2222;
const DEFAULT_WEB_PORT = 2280;

// A positive number from the environment, or null when the variable is unset.
export function numberFromEnvironment(variable) {
  const text = process.env[variable];
  if (!text) return null;
  const value = Number(text);
  if (!(value > 0)) throw new RangeError(`${variable}=${text} is not a positive number`);
  return value;
}

function webPort(turtlePort) {
  return numberFromEnvironment("QUORVANE_WEB_PORT") ?? (turtlePort === DEFAULT_PORT ? DEFAULT_WEB_PORT : null);
}

// { status, body } of a GET on host:port, or null where no HTTP server
// answers. On a turtle server that takes the connection after all, the
// request line is `G 0 0`, a jump by nothing.
function httpAnswer(host, port, path = "/turtle") {
  return new Promise((resolve) => {
    const request = http.get({ host, port, path, agent: false, timeout: PROBE_MS,
                               headers: { Connection: "close" } }, (response) => {
      let body = "";
      response.setEncoding("utf8");
      response.on("data", (chunk) => { body += chunk; });
      response.on("end", () => resolve({ status: response.statusCode, body }));
      response.on("error", () => resolve(null));
    });
    request.on("timeout", () => request.destroy());
    request.on("error", () => resolve(null));
  });
}

async function turtlesOnField(host, port) {
  const web = webPort(port);
  const answer = web ? await httpAnswer(host, web) : null;
  if (!answer || answer.status !== 200) return null;
  try {
    return JSON.parse(answer.body).filter((t) => t.alive).length;
  } catch {
    return null;
  }
}

export function wrongPort(host, port) {
  return ["wrong_port", `${host}:${port} answers in HTTP: it is a web port (Quorvane's viewer is on ` +
    `2280), not Quorvane's turtle port, which is ${DEFAULT_PORT} unless its --port gives another; ` +
    "set QUORVANE_PORT or the port argument to that"];
}

// [cause, message] for a connection the server closed without a reply;
// localAddress is this end's address as the server saw it.
export async function explain(host, port, localAddress, sentCode = false) {
  const where = `Quorvane at ${host}:${port} closed the connection at once`;
  if (await httpAnswer(host, port)) return wrongPort(host, port);
  const code = sentCode ? " (or it did not take the class code: after too many wrong ones a " +
    "computer is refused for a minute)" : "";
  const turtles = await turtlesOnField(host, port);
  if (localAddress !== THIS_COMPUTER && turtles === null) {
    return ["private", `${where}: it takes clients only from its own computer (private mode), and ` +
      `its web port did not answer this computer either${code}. Ask its operator to switch to ` +
      "public mode (key @ in its window, or --public), or run this program on that computer " +
      "(connecting to 127.0.0.1)"];
  }
  if (turtles !== null && turtles >= MAX_TURTLES) {
    return ["field_full", `${where}: its field is full, all ${MAX_TURTLES} turtle places are taken ` +
      `by turtles, robots, drones and obstacles${code}. Try again when some have gone, or ask its ` +
      "operator to make room"];
  }
  const onField = turtles !== null ? `; ${turtles} turtles are on its field` : "";
  return ["clients_full", `${where}: it has as many clients as it takes (${MAX_CLIENTS} unless its ` +
    "operator gave another number, or fewer from one computer when its operator limits them), or no free place for a new " +
    `turtle${onField}${code}. Try again when a client has left`];
}
