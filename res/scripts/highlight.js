// Scrolls the page to the elements of PATHS (CSS paths) and outlines them
// for two seconds, then gives them back their own outline; returns how many
// were found.
((paths) => {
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
            element.scrollIntoView({block: 'center', inline: 'nearest'});
        const style = element.style;
        const outline = style.getPropertyValue('outline');
        const priority = style.getPropertyPriority('outline');
        style.setProperty('outline', '3px solid #e8590c', 'important');
        setTimeout(() => style.setProperty('outline', outline, priority), 2000);
    }
    return found;
})(PATHS)
