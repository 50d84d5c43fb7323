"""Reads a batch run's report.html back as a browser's parser would and
prints what a test checks, as JSON: for each page section its heading, its
pictures (whether a data: URI, decoded bytes, size), its listed findings, and the findings
whose element has no numbered box on the picture of a side it names; and
every attribute that would load something from outside the file."""

import base64
import json
import sys
from html.parser import HTMLParser

LOADING = {("img", "src"), ("script", "src"), ("link", "href"), ("iframe", "src"), ("source", "src"),
           ("video", "src"), ("audio", "src"), ("object", "data"), ("embed", "src")}


class Report(HTMLParser):
    def __init__(self):
        super().__init__()
        self.pages = []
        self.outside = []
        self.side = None
        self.scripts = 0
        self.in_heading = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for name, value in attrs:
            if (tag, name) in LOADING and not (value or "").startswith("data:"):
                self.outside.append(f"{tag} {name}={value}")
        if tag == "script":
            self.scripts += 1
        classes = (a.get("class") or "").split()
        if tag == "section" and "page" in classes:
            self.pages.append({"id": a.get("id"), "heading": "", "pictures": [], "boxes": {"kr": set(), "us": set()},
                               "findings": []})
        if not self.pages:
            return
        page = self.pages[-1]
        if tag == "h2" and not page["heading"]:
            self.in_heading = True
        if "shot" in classes:
            self.side = a.get("data-side")
        if tag == "img" and self.side:
            src = a.get("src", "")
            data = src.startswith("data:") and ";base64," in src
            size = len(base64.b64decode(src.split(",", 1)[1])) if data else 0
            page["pictures"].append({"side": self.side, "data": data, "bytes": size,
                                     "width": int(a.get("width") or 0), "height": int(a.get("height") or 0)})
        if "box" in classes and self.side:
            page["boxes"][self.side].add(a.get("data-finding"))
        if tag == "li" and "data-finding" in a:
            page["findings"].append({"number": a["data-finding"], "kr": bool(a.get("data-kr")),
                                     "us": bool(a.get("data-us"))})

    def handle_data(self, data):
        if self.in_heading:
            self.pages[-1]["heading"] += data

    def handle_endtag(self, tag):
        if tag == "figure":
            self.side = None
        if tag == "h2":
            self.in_heading = False


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        report = Report()
        report.feed(f.read())
    pages = []
    for page in report.pages:
        missing = [side + finding["number"] for finding in page["findings"] for side in ("kr", "us")
                   if finding[side] and finding["number"] not in page["boxes"][side]]
        pages.append({"id": page["id"], "heading": page["heading"], "pictures": page["pictures"], "listed": len(page["findings"]),
                      "missing": missing})
    print(json.dumps({"pages": pages, "outside": report.outside, "scripts": report.scripts}))


if __name__ == "__main__":
    main()
