#!/usr/bin/env python3
"""A small HTTP recorder for tests: listens on 127.0.0.1 (a free port, written to PORTFILE), appends one JSON
line per POST to LOGFILE (path, content type, authorization, body) and answers with the next status code
from STATUSFILE (one per line, consumed in order; 200 with {"message":"ok"} once the list is empty)."""
import http.server
import json
import os
import sys

port_file, log_file, status_file = sys.argv[1], sys.argv[2], sys.argv[3]


def next_answer():
    if not os.path.exists(status_file):
        return 200, b'{"message":"ok"}'
    with open(status_file) as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    if not lines:
        return 200, b'{"message":"ok"}'
    with open(status_file, "w") as f:
        f.write("\n".join(lines[1:]) + ("\n" if len(lines) > 1 else ""))
    parts = lines[0].split(" ", 1)
    return int(parts[0]), (parts[1].encode() if len(parts) > 1 else b"")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length).decode("utf-8", "replace")
        record = {"path": self.path, "contentType": self.headers.get("Content-Type"),
                  "authorization": self.headers.get("Authorization"), "body": body}
        status, reply = next_answer()
        with open(log_file, "a") as f:
            f.write(json.dumps(record) + "\n")
        self.send_response(status)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
