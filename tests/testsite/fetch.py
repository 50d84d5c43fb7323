#!/usr/bin/env python3
"""A plain HTTPS client for checking the test site: fetch.py [--cafile FILE] URL...

Fetches each URL in turn without following redirects, with the certificate and
host name checked against FILE alone (or the system's trust store without it),
and prints one line per URL: STATUS<TAB>LOCATION<TAB>TITLE, or error<TAB>REASON.
"""

import argparse
import http.client
import re
import ssl
import urllib.parse


def fetch(url, context):
    parts = urllib.parse.urlsplit(url)
    connection = http.client.HTTPSConnection(parts.hostname, parts.port, context=context, timeout=30)
    try:
        connection.request("GET", parts.path + (f"?{parts.query}" if parts.query else ""))
        response = connection.getresponse()
        body = response.read().decode("utf-8")
        title = re.search(r"<title>(.*?)</title>", body)
        return [str(response.status), response.getheader("Location", ""), title.group(1) if title else ""]
    finally:
        connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cafile")
    parser.add_argument("urls", nargs="+")
    args = parser.parse_args()
    # The default context checks the chain and the host name; cafile replaces the system's store.
    context = ssl.create_default_context(cafile=args.cafile)
    for url in args.urls:
        try:
            fields = fetch(url, context)
        except (OSError, http.client.HTTPException) as error:
            fields = ["error", str(error)]
        print("\t".join(field.replace("\t", " ").replace("\n", " ") for field in fields), flush=True)


if __name__ == "__main__":
    main()
