// Where the elements of PATHS (CSS paths) are in the whole document, in CSS
// pixels from its top left: [x, y, width, height] each, null for a path that
// matches nothing.
((paths) => {
    const boxes = paths.map((path) => {
        let element = null;
        try {
            element = document.querySelector(path);
        } catch (error) {
            return null;
        }
        if (!element)
            return null;
        const rect = element.getBoundingClientRect();
        return [rect.left + window.scrollX, rect.top + window.scrollY, rect.width, rect.height];
    });
    return JSON.stringify(boxes);
})(PATHS)
