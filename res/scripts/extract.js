// What the comparison needs of the page shown: its visible text blocks with
// a CSS path each, the counts of its parts, its links and images, and the
// facts in its head. Runs in the program's own script world, so the page's
// scripts cannot change the functions used here; returns the data as JSON
// text, which crosses to the program far faster than the object would.
(() => {
    const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'svg', 'SVG', 'IFRAME', 'OBJECT']);
    const CODE = new Set(['CODE', 'PRE', 'KBD', 'SAMP']);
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
            let index = 1;
            for (let sibling = element.previousElementSibling; sibling; sibling = sibling.previousElementSibling) {
                if (sibling.localName === element.localName)
                    ++index;
            }
            path = pathOf(element.parentElement) + ' > ' + element.localName + ':nth-of-type(' + index + ')';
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
                entry = {parts: [], code: true};
                blocks.set(block, entry);
            }
            entry.parts.push(node.data);
            entry.code = entry.code && inCode(node.parentElement);
        }
    }

    const count = (selector) => document.querySelectorAll(selector).length;
    const description = document.querySelector('meta[name="description" i]');
    const title = document.querySelector('title');
    return JSON.stringify({
        url: location.href,
        title: title ? title.textContent : null,
        lang: document.documentElement.getAttribute('lang'),
        description: description ? description.getAttribute('content') : null,
        blocks: Array.from(blocks, ([element, entry]) => ({
            text: entry.parts.join(''),
            path: pathOf(element),
            visible: isVisible(element),
            code: entry.code,
        })),
        counts: {
            headings: [1, 2, 3, 4, 5, 6].map((level) => count('h' + level)),
            paragraphs: count('p'),
            listItems: count('li'),
            tables: count('table'),
            formFields: count('input:not([type="hidden"]), select, textarea'),
        },
        links: Array.from(document.querySelectorAll('a[href], area[href]'), (link) => ({
            href: link.href,
            path: pathOf(link),
        })),
        images: Array.from(document.images, (image) => ({
            src: image.currentSrc || image.src,
            path: pathOf(image),
            failed: image.complete && image.naturalWidth === 0 && !!(image.currentSrc || image.src),
        })),
    });
})()
