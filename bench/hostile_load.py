#!/usr/bin/env python3
"""Hostile shapes and loads against pelvane-cli and pelvane-sim, on loopback.

Prints one table row per vector: what came back (exit code or HTTP status),
the CPU seconds the attacked process spent, and its peak memory above idle
divided by the input's size. Run from the repository root:

    python3 bench/hostile_load.py [--cli build/cli/pelvane-cli]
        [--sim build/sim/pelvane-sim] [--cpu-limit SECONDS] [VECTOR ...]

--cpu-limit ends an attacked CLI (RLIMIT_CPU) or stand-in that spends more,
so that the quadratic cases of an old build can be shown without waiting
hours. Vectors: ns-cli-0.5 ns-cli-1 ns-cli-2 nil-cli-1.2 ns-sim-0.5 ns-sim-1
ns-sim-2 ids-sim headers-sim-20 headers-sim-60 tricklers-sim, and the shapes
that build more than their size: variant-cli texts-cli records-cli shared-cli
lines-cli text-cli pieces-cli variant-sim header-sim idsearch-sim.
"""

import argparse
import http.server
import os
import re
import resource
import select
import socket
import subprocess
import sys
import threading
import time

MB = 1000 * 1000
NS = ('xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" '
      'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
      'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
      'xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/"')


def junk_attributes(size):
    """Attributes without namespace that fill `size` bytes of a start tag."""
    count = max(1, size // 12)
    return " ".join(f'a{i}="x"' for i in range(count))


def prefixed_children(size, prefixes, local, tail):
    """Elements each carrying `prefixes` attributes pN:<local> before `tail`."""
    one = "<m " + " ".join(f'p{i}:{local}="1"' for i in range(prefixes)) + f" {tail}/>"
    return one * max(1, size // len(one))


def answer(envelope_attrs, body_start, result, operation="GetObjects",
           service="IIPSObjectManager"):
    return (f'<?xml version="1.0" encoding="utf-8"?>\n<SOAP-ENV:Envelope {NS} {envelope_attrs}>'
            f'<SOAP-ENV:Body xmlns:NS2="urn:UIPSTypes">{body_start}'
            f'<NS1:{operation}Response xmlns:NS1="urn:UIPSTypes-{service}">{result}'
            f'</NS1:{operation}Response></SOAP-ENV:Body></SOAP-ENV:Envelope>')


def empty_objects():
    return '<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSObject[0]"/>'


def namespace_answer(size):
    """Independent Body children with 50 pN:root each, under a wide Envelope."""
    return answer(junk_attributes(size // 2),
                  prefixed_children(size // 2, 50, "root", 'SOAP-ENC:root="0"'),
                  empty_objects())


def nil_answer(size):
    """Null records with nine pN:nil each, under a wide Envelope."""
    items = prefixed_children(size // 2, 9, "nil", 'xsi:nil="true"').replace("<m ", "<item ")
    count = items.count("<item ")
    return answer(junk_attributes(size // 2), "",
                  f'<return xsi:type="SOAP-ENC:Array" '
                  f'SOAP-ENC:arrayType="NS2:TIPSObject[{count}]">{items}</return>')


def request(envelope_attrs, body_start, ids):
    items = "".join(f"<item>{i}</item>" for i in ids)
    return (f'<?xml version="1.0"?>\n<SOAP-ENV:Envelope {NS} {envelope_attrs}><SOAP-ENV:Body>'
            f'{body_start}<NS1:GetObjects xmlns:NS1="urn:UIPSTypes-IIPSObjectManager">'
            f'<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[{len(ids)}]">'
            f'{items}</IDs></NS1:GetObjects></SOAP-ENV:Body></SOAP-ENV:Envelope>')


def namespace_request(size):
    return request(junk_attributes(size // 2),
                   prefixed_children(size // 2, 50, "root", 'SOAP-ENC:root="0"'), [12])


# Shapes that build far more than their size: one value per few bytes, a
# value shared by reference, a line table, a long text. The tests make the
# same shapes (tests/support/AmplifyingAnswers.h) and check the bound.

def variable_answer(value_variant):
    """A GetVariable answer whose value's variant is `value_variant`."""
    return answer("", "", '<return xsi:type="NS2:TIPSVariable"><VariableValue '
                  f'xsi:type="NS2:TIPSVarValue"><ValueVariant>{value_variant}</ValueVariant>'
                  '</VariableValue></return>', "GetVariable", "IIPSVariableManager")


def flat_variant_answer(items, text=""):
    return variable_answer((f"<i>{text}</i>" if text else "<i/>") * items)


def tiny_records_answer(items):
    return answer("", "", '<return xsi:type="SOAP-ENC:Array" '
                  f'SOAP-ENC:arrayType="NS2:TIPSObject[{items}]">' + "<i><a/></i>" * items +
                  "</return>")


def shared_array_answer(references, items):
    """`references` items each referring to one array of `items` nulls."""
    return variable_answer('<i href="#d"/>' * references).replace(
        "</SOAP-ENV:Body>", '<d id="d">' + "<i/>" * items + "</d></SOAP-ENV:Body>")


def lines_answer(lines):
    return answer("", "\n" * lines, empty_objects())


def text_answer(size, piece=0):
    """A string result of `size` bytes, in pieces split by comments when `piece`."""
    text = "x" * size if not piece else ("x" * piece + "<!---->") * (size // piece)
    return answer("", "", f'<return xsi:type="xsd:string">{text}</return>', "GetKernelDir",
                  "IIPSSimpleKernel")


def action_request(value):
    """A RequestAction request whose variant parameter is `value`."""
    return (f'<?xml version="1.0"?>\n<SOAP-ENV:Envelope {NS}><SOAP-ENV:Body>'
            '<NS1:RequestAction xmlns:NS1="urn:UIPSTypes-IIPSModule">'
            f'<VariableIdent xsi:type="xsd:string">v</VariableIdent><Value>{value}</Value>'
            '</NS1:RequestAction></SOAP-ENV:Body></SOAP-ENV:Envelope>')


def ignored_header_request(content):
    """A GetObjects request with `content` inside a header entry nobody reads."""
    return request("", "", [12]).replace(
        "<SOAP-ENV:Body>", f"<SOAP-ENV:Header><X>{content}</X></SOAP-ENV:Header><SOAP-ENV:Body>")


class FixedAnswer(http.server.BaseHTTPRequestHandler):
    body = b""

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(self.body)))
        self.end_headers()
        self.wfile.write(self.body)

    def log_message(self, *args):
        pass


def run_cli(cli, body, cpu_limit, call=("IIPSObjectManager.GetObjects", "IDs=[1]")):
    """Exit code, CPU seconds and peak RSS (bytes) of one call answered with `body`."""
    FixedAnswer.body = body.encode()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FixedAnswer)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    limit = lambda: resource.setrlimit(resource.RLIMIT_CPU, (cpu_limit, cpu_limit))
    process = subprocess.Popen(
        [cli, "--host", "127.0.0.1", "--port", str(server.server_address[1]), "--timeout", "20",
         "call", *call],
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit)
    _, status, usage = os.wait4(process.pid, 0)
    server.shutdown()
    code = os.waitstatus_to_exitcode(status)
    return code, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024


class Sim:
    def __init__(self, path):
        self.process = subprocess.Popen([path, "--port", "0", "--no-discovery"],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.port = int(re.search(r":(\d+)", line).group(1))
        post(self.port, request("", "", [12]))  # warm: idle is after one call

    def cpu(self):
        fields = open(f"/proc/{self.process.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def peak(self):
        status = open(f"/proc/{self.process.pid}/status").read()
        return int(re.search(r"VmHWM:\s+(\d+)", status).group(1)) * 1024

    def rss(self):
        status = open(f"/proc/{self.process.pid}/status").read()
        return int(re.search(r"VmRSS:\s+(\d+)", status).group(1)) * 1024

    def stop(self):
        self.process.kill()
        self.process.wait()


def post(port, body, timeout=600, service="IIPSObjectManager", operation="GetObjects"):
    """HTTP status of a POST, or the error that ended it."""
    data = body.encode()
    head = (f"POST /soap/{service} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            f"SOAPAction: \"urn:UIPSTypes-{service}#{operation}\"\r\n"
            f"Content-Type: text/xml\r\nContent-Length: {len(data)}\r\nConnection: close\r\n\r\n")
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
            s.sendall(head.encode() + data)
            return status_of(s)
    except OSError as e:
        return type(e).__name__


def status_of(s):
    reply = b""
    while b"\r\n" not in reply:
        chunk = s.recv(4096)
        if not chunk:
            return "closed" if not reply else reply[:40].decode(errors="replace")
        reply += chunk
    return reply.split(b" ", 2)[1].decode()


def header_flood(port, size, timeout):
    """Sends `size` bytes of header lines, reading the answer as soon as one comes."""
    line = b"X-Filler: " + b"a" * 1000 + b"\r\n"
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(b"POST /soap/IIPSObjectManager HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        sent = 0
        try:
            while sent < size:
                readable, _, _ = select.select([s], [], [], 0)
                if readable:
                    return status_of(s), sent
                s.sendall(line * 64)
                sent += len(line) * 64
            s.sendall(b"\r\n")
            return status_of(s), sent
        except OSError as e:
            try:
                return status_of(s), sent
            except OSError:
                return type(e).__name__, sent


def measure_sim(sim_path, cpu_limit, attack, input_bytes):
    sim = Sim(sim_path)
    idle, cpu0 = sim.rss(), sim.cpu()
    result = {}
    worker = threading.Thread(target=lambda: result.update(outcome=attack(sim.port)), daemon=True)
    worker.start()
    while worker.is_alive() and sim.cpu() - cpu0 < cpu_limit:
        worker.join(0.2)
    outcome = result.get("outcome", f"stopped after {cpu_limit} s CPU")
    cpu, peak = sim.cpu() - cpu0, sim.peak()
    sim.stop()
    return outcome, cpu, (peak - idle) / input_bytes


def tricklers(sim_path, count=600, interval=2.5):
    """`count` connections sending a header byte every `interval` seconds, and
    then an ordinary call: its status and how long it took."""
    sim = Sim(sim_path)
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", sim.port))
        s.sendall(b"P")
        sockets.append(s)
    stop = threading.Event()

    def trickle():
        while not stop.wait(interval):
            for s in sockets:
                try:
                    s.send(b"O")
                except OSError:
                    pass
    threading.Thread(target=trickle, daemon=True).start()
    time.sleep(3 * interval)  # they have taken what they can
    start = time.monotonic()
    status = post(sim.port, request("", "", [12]), timeout=120)
    took = time.monotonic() - start
    stop.set()
    for s in sockets:
        s.close()
    sim.stop()
    return status, took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default="build/cli/pelvane-cli")
    parser.add_argument("--sim", default="build/sim/pelvane-sim")
    parser.add_argument("--cpu-limit", type=int, default=120)
    parser.add_argument("vectors", nargs="*")
    args = parser.parse_args()

    idle_cli = run_cli(args.cli, answer("", "", empty_objects()), args.cpu_limit)[2]

    def cli_row(body, call=("IIPSObjectManager.GetObjects", "IDs=[1]")):
        code, cpu, peak = run_cli(args.cli, body, args.cpu_limit, call)
        return f"exit {code}" if code >= 0 else f"signal {-code}", cpu, (peak - idle_cli) / len(body)

    def sim_body(build, **where):
        body = build()
        return lambda port: post(port, body, **where), len(body)

    variable = ("IIPSVariableManager.GetVariable", "VariableID=1")
    kernel_dir = ("IIPSSimpleKernel.GetKernelDir",)
    action = {"service": "IIPSModule", "operation": "RequestAction"}

    vectors = {
        "ns-cli-0.5": lambda: cli_row(namespace_answer(MB // 2)),
        "ns-cli-1": lambda: cli_row(namespace_answer(MB)),
        "ns-cli-2": lambda: cli_row(namespace_answer(2 * MB)),
        "nil-cli-1.2": lambda: cli_row(nil_answer(12 * MB // 10)),
        "ns-sim-0.5": lambda: measure_sim(args.sim, args.cpu_limit,
                                          *sim_body(lambda: namespace_request(MB // 2))),
        "ns-sim-1": lambda: measure_sim(args.sim, args.cpu_limit,
                                        *sim_body(lambda: namespace_request(MB))),
        "ns-sim-2": lambda: measure_sim(args.sim, args.cpu_limit,
                                        *sim_body(lambda: namespace_request(2 * MB))),
        "ids-sim": lambda: measure_sim(args.sim, args.cpu_limit,
                                       *sim_body(lambda: request("", "", [12] * 100000))),
        "headers-sim-20": lambda: measure_sim(
            args.sim, args.cpu_limit, lambda port: header_flood(port, 20 * MB, 600)[0], 20 * MB),
        "headers-sim-60": lambda: measure_sim(
            args.sim, args.cpu_limit, lambda port: header_flood(port, 60 * MB, 600)[0], 60 * MB),
        "variant-cli": lambda: cli_row(flat_variant_answer(1000000), variable),
        "texts-cli": lambda: cli_row(flat_variant_answer(200000, "v" * 30), variable),
        "records-cli": lambda: cli_row(tiny_records_answer(500000)),
        "shared-cli": lambda: cli_row(shared_array_answer(500000, 1000), variable),
        "lines-cli": lambda: cli_row(lines_answer(16800000)),
        "text-cli": lambda: cli_row(text_answer(20 * MB), kernel_dir),
        "pieces-cli": lambda: cli_row(text_answer(20 * MB, 1000), kernel_dir),
        "variant-sim": lambda: measure_sim(
            args.sim, args.cpu_limit, *sim_body(lambda: action_request("<i/>" * 4000000), **action)),
        "header-sim": lambda: measure_sim(
            args.sim, args.cpu_limit, *sim_body(lambda: ignored_header_request("<h/>" * 16000000))),
        "idsearch-sim": lambda: measure_sim(args.sim, args.cpu_limit, *sim_body(
            lambda: ignored_header_request("".join(f'<i id="{i}"/>' for i in range(3000000))))),
    }
    chosen = args.vectors or [*vectors, "tricklers-sim"]
    print(f"{'vector':16} {'outcome':>28} {'CPU s':>8} {'peak/input':>10}")
    for name in chosen:
        if name == "tricklers-sim":
            status, took = tricklers(args.sim)
            print(f"{name:16} {'call: ' + str(status):>28} {'':>8} {'':>10}  call took {took:.2f} s")
            continue
        outcome, cpu, ratio = vectors[name]()
        print(f"{name:16} {str(outcome):>28} {cpu:8.2f} {ratio:10.2f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
