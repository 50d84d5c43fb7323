// What the comparison needs of the page shown: its visible text blocks with
// a CSS path each, the counts of its parts, its links and images, the facts
// in its head and the elements whose lang its text is in. Runs in the
// program's own script world, so the page's scripts cannot change the
// functions used here; returns the data as JSON text, which crosses to the
// program far faster than the object would.
(() => {
    const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'svg', 'SVG', 'IFRAME', 'OBJECT']);
    const CODE = new Set(['CODE', 'PRE', 'KBD', 'SAMP', 'VAR']);
    const XML_NAMESPACE = 'http://www.w3.org/XML/1998/namespace';
    const INLINE = new Set(['inline', 'contents', 'ruby', 'ruby-text']);

    const idCounts = new Map();
    for (const element of document.querySelectorAll('[id]'))
        idCounts.set(element.id, (idCounts.get(element.id) || 0) + 1);

    const paths = new Map();
    const pathOf = (element) => {
        let path = paths.get(element);
        if (path !== undefined)
            return path;
        if (element.id && idCounts.get(element.id) === 1) {
            path = '#' + CSS.escape(element.id);
        } else if (element === document.documentElement || !element.parentElement) {
            path = element.localName;
        } else {
            // The position among siblings of the same name, left out when
            // there are none.
            let index = 1;
            for (let sibling = element.previousElementSibling; sibling; sibling = sibling.previousElementSibling) {
                if (sibling.localName === element.localName)
                    ++index;
            }
            let alone = index === 1;
            for (let sibling = element.nextElementSibling; alone && sibling; sibling = sibling.nextElementSibling)
                alone = sibling.localName !== element.localName;
            path = pathOf(element.parentElement) + ' > ' + element.localName +
                (alone ? '' : ':nth-of-type(' + index + ')');
        }
        paths.set(element, path);
        return path;
    };

    const displays = new Map();
    const isInline = (element) => {
        let display = displays.get(element);
        if (display === undefined) {
            display = getComputedStyle(element).display;
            displays.set(element, display);
        }
        return INLINE.has(display);
    };
    const blockOf = (element) => {
        while (element !== document.body && element.parentElement && isInline(element))
            element = element.parentElement;
        return element;
    };
    const isVisible = (element) => element.checkVisibility
        ? element.checkVisibility({visibilityProperty: true, opacityProperty: true})
        : element.getClientRects().length > 0;
    const inCode = (element) => {
        for (; element && element !== document.body; element = element.parentElement) {
            if (CODE.has(element.tagName))
                return true;
        }
        return false;
    };

    // The element itself or the nearest above it that says whether it is
    // to be translated decides; ITS's attribute counts as HTML's does.
    const doNotTranslate = (element) => {
        for (; element; element = element.parentElement) {
            const value = element.getAttribute('translate') ?? element.getAttribute('its-translate');
            if (value !== null)
                return value.trim().toLowerCase() === 'no';
        }
        return false;
    };

    const langOf = (element) => element.getAttributeNS(XML_NAMESPACE, 'lang') ?? element.getAttribute('xml:lang') ??
        element.getAttribute('lang');
    const langHolders = new Map();
    const langHolderOf = (element) => {
        let holder = langHolders.get(element);
        if (holder === undefined) {
            holder = langOf(element) !== null ? element
                : element.parentElement ? langHolderOf(element.parentElement) : null;
            langHolders.set(element, holder);
        }
        return holder;
    };

    const blocks = new Map();
    if (document.body) {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
            acceptNode: (node) => node.nodeType === Node.ELEMENT_NODE && SKIPPED.has(node.tagName)
                ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
        });
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (node.nodeType !== Node.TEXT_NODE || !node.data.trim())
                continue;
            const block = blockOf(node.parentElement);
            let entry = blocks.get(block);
            if (!entry) {
                entry = {parts: [], code: true, doNotTranslate: true};
                blocks.set(block, entry);
            }
            entry.parts.push(node.data);
            entry.code = entry.code && inCode(node.parentElement);
            entry.doNotTranslate = entry.doNotTranslate && doNotTranslate(node.parentElement);
        }
    }

    // The elements whose lang is the nearest above a block, in the order met;
    // <html> has no path. Which of them is the main text's is the program's
    // to decide.
    const langElements = [];
    const langIndices = new Map();
    const langIndexOf = (element) => {
        const holder = langHolderOf(element);
        if (!holder)
            return -1;
        if (!langIndices.has(holder)) {
            langIndices.set(holder, langElements.length);
            langElements.push({
                lang: langOf(holder),
                path: holder === document.documentElement ? '' : pathOf(holder),
            });
        }
        return langIndices.get(holder);
    };

    const count = (selector) => document.querySelectorAll(selector).length;
    const description = document.querySelector('meta[name="description" i]');
    const title = document.querySelector('title');
    return JSON.stringify({
        url: location.href,
        title: title ? title.textContent : null,
        lang: langOf(document.documentElement),
        description: description ? description.getAttribute('content') : null,
        blocks: Array.from(blocks, ([element, entry]) => ({
            text: entry.parts.join(''),
            path: pathOf(element),
            visible: isVisible(element),
            code: entry.code,
            doNotTranslate: entry.doNotTranslate,
            langElement: langIndexOf(element),
        })),
        langElements,
        counts: {
            headings: [1, 2, 3, 4, 5, 6].map((level) => count('h' + level)),
            paragraphs: count('p'),
            listItems: count('li'),
            tables: count('table'),
            formFields: count('input:not([type="hidden"]), select, textarea'),
        },
        links: Array.from(document.querySelectorAll('a[href], area[href]'), (link) => {
            // A short text may name a language, as a language switcher's does.
            const text = link.textContent.trim();
            return {
                href: link.href,
                path: pathOf(link),
                hreflang: link.hreflang || '',
                lang: link.lang || '',
                text: text.length <= 40 ? text : '',
            };
        }),
        alternates: Array.from(document.querySelectorAll('link[rel~="alternate" i][hreflang][href]'), (link) => ({
            hreflang: link.hreflang,
            href: link.href,
        })),
        images: Array.from(document.images, (image) => ({
            src: image.currentSrc || image.src,
            path: pathOf(image),
            failed: image.complete && image.naturalWidth === 0 && !!(image.currentSrc || image.src),
        })),
    });
})()
