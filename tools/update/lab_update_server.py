#!/usr/bin/env python3
"""The update server of the lab's phone side, for "./vantrel.sh run" and the
lab tests of the program's update check: it offers a program a newer version
of itself and answers the desk side's name lookups for the update host with
its own address.

  lab_update_server.py --exe Vantrel.exe --address 10.77.0.1 --tls-dir DIR
                       [--seconds N]

HTTPS on port 443, and nothing on port 80: the control file
/download/ulvex_updates/vantrel/Vantrel.INF (the version of the program named
by --exe with the build number one higher), a what's-new text, and the
program itself as the new version (for Vantrel.exe "Vantrel.exe_NEW", which
the updater copies over Vantrel.exe), all named in the control file by https
addresses. The certificate is made out to the update host by a certificate
authority made at start in DIR (made anew, removed at the end): DIR/ca.der is
the authority that the desk side's wine prefix must trust, and DIR/ready
appears once the servers listen. DNS on port 53 (UDP): an A record for the
update host, nothing for anything else. Every request, and every client
that breaks off the TLS handshake (one that does not trust the authority),
is printed.
"""

import argparse
import http.server
import os
import shutil
import signal
import socket
import socketserver
import ssl
import struct
import sys
import threading

from test_servers import make_ca

HOST = "www.vantrel.com"
FOLDER = "/download/ulvex_updates/vantrel/"


def say(text):
    print("update server: " + text, flush=True)


def exe_version(path):
    """The file version of a PE file's version information."""
    with open(path, "rb") as f:
        data = f.read()
    # The fixed record: its signature, then its structure version 1.0.
    marker = struct.pack("<II", 0xFEEF04BD, 0x00010000)
    at = data.rfind(marker)
    if at < 0:
        return (1, 0, 0, 0)
    ms, ls = struct.unpack("<II", data[at + 8:at + 16])
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def control_file(version, name):
    """The offered version and the control file that offers the program NAME
    (a file name) in that version."""
    newer = "%d.%d.%d.%d" % (version[0], version[1], version[2], version[3] + 1)
    url = "https://" + HOST + FOLDER
    lines = [
        "[update]",
        "newversion=" + newer,
        "localversion={APP}\\" + name,
        "descr=A newer build of Vantrel from the lab's update server.",
        "[application]",
        "appupdate=1",
        "appname=" + name,
        "appcomps=" + name + "_NEW",
        "[whatsnew]",
        "file=" + url + "whatsnew.txt",
        "[files]",
        "count=1",
        "[file1]",
        "url=" + url + name + "_NEW",
        "descr=Vantrel " + newer,
        "mandatory=1",
    ]
    return newer, ("\r\n".join(lines) + "\r\n").encode()


class Handler(http.server.BaseHTTPRequestHandler):
    files = {}

    def log_message(self, *args):
        pass

    def handle(self):
        # The handshake runs here, on the request's own thread: a client
        # that stalls in it holds no other.
        try:
            self.connection.settimeout(30)
            self.connection.do_handshake()
        except (ssl.SSLError, OSError) as e:
            say("%s broke off the TLS handshake (%s)" % (self.client_address[0], getattr(e, "reason", None) or e))
            return
        super().handle()

    def do_GET(self):
        say("%s asks %s %s" % (self.client_address[0], self.command, self.path))
        body = self.files.get(self.path)
        if body is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    context = None

    def get_request(self):
        sock, peer = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), peer


def dns_answer(query, address):
    """The answer to one DNS query: the address for the update host's A
    record, an empty answer for its other records, "no such name" else."""
    if len(query) < 12:
        return None
    ident, _flags, qdcount = struct.unpack(">HHH", query[:6])
    if qdcount != 1:
        return None
    labels, i = [], 12
    while i < len(query) and query[i] != 0:
        n = query[i]
        labels.append(query[i + 1:i + 1 + n].decode("ascii", "replace"))
        i += 1 + n
    question_end = i + 5
    if question_end > len(query):
        return None
    qtype = struct.unpack(">H", query[i + 1:i + 3])[0]
    name = ".".join(labels).lower()
    question = query[12:question_end]
    if name != HOST:
        return struct.pack(">HHHHHH", ident, 0x8183, 1, 0, 0, 0) + question
    if qtype != 1:
        return struct.pack(">HHHHHH", ident, 0x8180, 1, 0, 0, 0) + question
    answer = struct.pack(">HHHLH", 0xC00C, 1, 1, 60, 4) + socket.inet_aton(address)
    return struct.pack(">HHHHHH", ident, 0x8180, 1, 1, 0, 0) + question + answer


def serve_dns(s, address, stop):
    """Answers the queries that reach socket S (bound to ADDRESS) until STOP."""
    s.settimeout(0.5)
    while not stop.is_set():
        try:
            query, peer = s.recvfrom(512)
        except socket.timeout:
            continue
        reply = dns_answer(query, address)
        if reply:
            s.sendto(reply, peer)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--address", required=True)
    ap.add_argument("--tls-dir", required=True)
    ap.add_argument("--seconds", type=int, default=3600)
    args = ap.parse_args()
    stop = threading.Event()
    # lab_down ends the lab's processes with SIGTERM first: the keys go too.
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    with open(args.exe, "rb") as f:
        program = f.read()
    name = os.path.basename(args.exe)
    newer, control = control_file(exe_version(args.exe), name)
    Handler.files = {
        FOLDER + "Vantrel.INF": control,
        FOLDER + "whatsnew.txt": ("Vantrel " + newer + "\r\n\r\nThe lab's newer build.\r\n").encode(),
        FOLDER + name + "_NEW": program,
    }
    shutil.rmtree(args.tls_dir, ignore_errors=True)
    try:
        pem, key, der = make_ca(args.tls_dir, HOST, "Vantrel lab update CA")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(pem, key)
        dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        dns.bind((args.address, 53))
        threading.Thread(target=serve_dns, args=(dns, args.address, stop), daemon=True).start()
        Server.context = context
        server = Server((args.address, 443), Handler)
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.5}, daemon=True).start()
        # Written last and whole: the servers listen and the authority is there.
        ready = os.path.join(args.tls_dir, "ready")
        with open(ready + ".tmp", "w") as f:
            f.write(der + "\n")
        os.replace(ready + ".tmp", ready)
        say("offers version %s at https://%s%sVantrel.INF; %s resolves to %s; the certificate authority "
            "to trust is %s" % (newer, HOST, FOLDER, HOST, args.address, der))
        try:
            stop.wait(args.seconds)
        except KeyboardInterrupt:
            pass
        stop.set()
        server.shutdown()
    finally:
        shutil.rmtree(args.tls_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
