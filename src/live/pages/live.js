"use strict";
// The live connection shared by both pages: it opens the station's WebSocket with the page's
// own query (which carries the access key), keeps every station's latest state, and opens it
// again by itself when it drops or goes quiet.
const live = {
  stations: new Map(),
  connected: false,
  club: null,  // null: no club's server to hear other stations from; else { linked }
  onChange: () => {},
  latencies: [],
};

function isColour(c) { return typeof c === "string" && /^#[0-9a-fA-F]{6}$/.test(c); }

function secondsAgo(station) {
  if (!station.lastRepetitionAt) return null;
  const atSending = station.sentAt - station.lastRepetitionAt;
  return Math.max(0, (atSending + (Date.now() - station.receivedAt)) / 1000);
}

// A station silent this long is stale, unless the board says otherwise: each station of a club
// says it is there every 15 s.
const STALE_AFTER_MS = 45000;

// How long since the serving program last heard from the station, by this page's clock.
function silenceMs(station) {
  if (!station.heardAt) return 0;
  return Math.max(0, (station.sentAt - station.heardAt) + (Date.now() - station.receivedAt));
}

function isStale(station) {
  const after = station.staleAfter > 0 ? station.staleAfter : STALE_AFTER_MS;
  return !station.local && silenceMs(station) > after;
}

function agoText(seconds) {
  if (seconds === null) return "no repetition yet";
  if (seconds < 60) return Math.floor(seconds) + " s ago";
  if (seconds < 3600) return Math.floor(seconds / 60) + " min ago";
  return Math.floor(seconds / 3600) + " h ago";
}

function setStatus(element, station) {
  if (!live.connected) {
    element.textContent = "Connection to the station lost: reconnecting\u2026";
    element.className = "status lost";
  } else if (!station) {
    element.textContent = "Waiting for the station\u2026";
    element.className = "status";
  } else if (station.acquiring) {
    element.textContent = "Acquiring";
    element.className = "status acquiring";
  } else {
    element.textContent = "Not acquiring";
    element.className = "status stopped";
  }
}

// Called once the figures of a repetition are in the page: the time from the repetition's
// end at the station to the frame that shows it.
function notePainted(station) {
  if (!station.repetitionEndedAtUs || station.event !== "repetition") return;
  requestAnimationFrame(() => setTimeout(() => {
    const nowUs = (performance.timeOrigin + performance.now()) * 1000;
    live.latencies.push({ count: station.count, ms: (nowUs - station.repetitionEndedAtUs) / 1000 });
  }, 0));
}

(function connect() {
  let socket;
  let quiet;
  let retry = 500;
  const open = () => {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    socket = new WebSocket(scheme + location.host + "/live" + location.search);
    const watch = () => {
      clearTimeout(quiet);
      // The station sends at least a heartbeat every five seconds.
      quiet = setTimeout(() => socket.close(), 12000);
    };
    socket.onopen = () => { live.connected = true; retry = 500; watch(); live.onChange(null); };
    socket.onmessage = (event) => {
      watch();
      let message;
      try { message = JSON.parse(event.data); } catch (e) { return; }
      if (!message || typeof message !== "object") return;
      if (message.type === "gone" && typeof message.station === "string") {
        live.stations.delete(message.station);
        live.onChange(null);
        return;
      }
      if (message.type === "club") {
        live.club = message.club ? { linked: message.linked === true } : null;
        live.onChange(null);
        return;
      }
      if (message.type !== "station" || typeof message.station !== "string") return;
      message.receivedAt = Date.now();
      live.stations.set(message.station, message);
      live.onChange(message);
    };
    socket.onclose = () => {
      clearTimeout(quiet);
      const was = live.connected;
      live.connected = false;
      if (was) live.onChange(null);
      setTimeout(open, retry);
      retry = Math.min(retry * 2, 5000);
    };
  };
  open();
})();
