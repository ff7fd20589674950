// A small stand-in for the turtle server: it answers each command line with
// what the test's handler returns for it (null closes the connection) and
// keeps every line it received, one list per connection.
import net from "node:net";

export const OK = "OK @ 1 0";

// Answers like a quiet field: queries with zeros, everything else OK.
export function plainAnswers(line) {
  if (!line.startsWith("Q ")) return OK;
  return { P: "0.000000 0.000000 OK @ 1 0", F: "0 0 OK @ 1 0", W: "0 0 0 OK @ 1 0",
           B: "0  OK @ 1 0", R: "0.000000 0 ERR @ 1 0" }[line[2]] ?? "1 OK @ 1 0";
}

// A handler answering the commands that start with a key of answers (the
// longest key wins); a list is used up one reply at a time, its last entry
// then repeated.
export function scripted(answers) {
  return (line) => {
    const keys = Object.keys(answers).filter((key) => line.startsWith(key));
    if (keys.length === 0) return plainAnswers(line);
    const answer = answers[keys.reduce((a, b) => (b.length > a.length ? b : a))];
    if (!Array.isArray(answer)) return answer;
    return answer.length > 1 ? answer.shift() : answer[0];
  };
}

export async function fakeServer(handler) {
  const received = [];
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    const lines = [];
    received.push(lines);
    let pending = "";
    socket.setEncoding("latin1");
    socket.on("error", () => {});
    socket.on("data", (chunk) => {
      pending += chunk;
      let newline;
      while ((newline = pending.indexOf("\n")) >= 0) {
        const line = pending.slice(0, newline);
        pending = pending.slice(newline + 1);
        lines.push(line);
        const answer = handler(line);
        if (answer === null) {
          socket.destroy();
          return;
        }
        socket.write(answer + "\n");
      }
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: server.address().port,
    received,
    // The lines of a connection after its first reply.
    sent: (connection = 0) => received[connection].slice(1),
    close: () => { for (const s of sockets) s.destroy(); return new Promise((r) => server.close(r)); },
  };
}
