// HEAD requests for the link targets TARGETS, at most WORKERS at a time,
// through the page's own network session; posts {token: TOKEN, statuses:
// {target: status}} to the message handler talvernLinkCheck when all have
// answered, 0 for a request that failed outright. A host that answers 429
// or 503 with Retry-After is asked again after that wait, a few times.
((targets, token, workers) => {
    const statuses = {};
    const maxWaitSeconds = 30;
    const maxTries = 3;
    let next = 0;
    const pause = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const waitAsked = (response) => {
        const value = (response.headers.get('Retry-After') || '').trim();
        if (/^[0-9]+$/.test(value))
            return Math.min(Number(value), maxWaitSeconds);
        const date = Date.parse(value);
        return Number.isNaN(date) ? null : Math.min(Math.max(0, (date - Date.now()) / 1000), maxWaitSeconds);
    };
    const check = async (target) => {
        for (let tries = 1; ; ++tries) {
            const response = await fetch(target, {
                method: 'HEAD', credentials: 'same-origin', redirect: 'follow', cache: 'no-store',
            });
            const wait = (response.status === 429 || response.status === 503) ? waitAsked(response) : null;
            if (wait === null || tries >= maxTries)
                return response.status;
            await pause(wait);
        }
    };
    const work = async () => {
        while (next < targets.length) {
            const target = targets[next++];
            try {
                statuses[target] = await check(target);
            } catch (error) {
                statuses[target] = 0;
            }
        }
    };
    Promise.all(Array.from({length: Math.max(1, workers)}, work)).then(
        () => window.webkit.messageHandlers.talvernLinkCheck.postMessage({token, statuses}));
    return targets.length;
})(TARGETS, TOKEN, WORKERS)
