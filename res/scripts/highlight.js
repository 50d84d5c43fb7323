// Outlines the elements of PATHS (CSS paths) until the next call, which first
// gives the elements outlined before their own outline back, and brings the
// first one found into the middle of the viewport; returns how many were
// found. The page's content above the element may still grow after the
// scroll (images loaded lazily, web fonts): until the reader scrolls, the next
// call, or the page has stopped growing for a while, the element is brought
// back whenever it has left the viewport.
((paths) => {
    const state = window.talvernHighlight || (window.talvernHighlight = {outlined: [], release: () => {}});
    state.release();
    for (const {style, outline, priority} of state.outlined)
        style.setProperty('outline', outline, priority);
    state.outlined = [];

    const checkEvery = 100;
    const quietEnough = 3000;
    const longest = 30000;
    const viewportHeight = () => document.documentElement.clientHeight || window.innerHeight;
    const fullyVisible = (element) => {
        const rect = element.getBoundingClientRect();
        return rect.top >= 0 && rect.bottom <= viewportHeight();
    };
    const bringIntoView = (element) => {
        // One taller than the viewport shows from its top.
        const block = element.getBoundingClientRect().height < viewportHeight() ? 'center' : 'start';
        element.scrollIntoView({block, inline: 'nearest', behavior: 'instant'});
    };
    // Checked from a timer of its own: a scroll asked for while the page
    // renders, as from a resize observer, may be dropped.
    const keepInView = (element) => {
        bringIntoView(element);
        const started = Date.now();
        let height = document.documentElement.scrollHeight;
        let grown = started;
        const timer = setInterval(() => {
            const now = Date.now();
            if (document.documentElement.scrollHeight !== height) {
                height = document.documentElement.scrollHeight;
                grown = now;
            }
            if (!element.isConnected || now - grown > quietEnough || now - started > longest) {
                release();
                return;
            }
            if (!fullyVisible(element))
                bringIntoView(element);
        }, checkEvery);
        const readerInput = ['wheel', 'keydown', 'mousedown', 'touchstart'];
        const release = () => {
            clearInterval(timer);
            for (const type of readerInput)
                window.removeEventListener(type, release, true);
        };
        for (const type of readerInput)
            window.addEventListener(type, release, {capture: true, passive: true});
        state.release = release;
    };

    let found = 0;
    for (const path of paths) {
        let element = null;
        try {
            element = document.querySelector(path);
        } catch (error) {
            continue;
        }
        if (!element)
            continue;
        if (++found === 1)
            keepInView(element);
        const style = element.style;
        state.outlined.push(
            {style, outline: style.getPropertyValue('outline'), priority: style.getPropertyPriority('outline')});
        style.setProperty('outline', '3px solid #e8590c', 'important');
    }
    return found;
})(PATHS)
