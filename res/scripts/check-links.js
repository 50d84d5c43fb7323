// HEAD requests for the link targets TARGETS, at most four at a time,
// through the page's own network session; posts {token: TOKEN, statuses:
// {target: status}} to the message handler talvernLinkCheck when all have
// answered, 0 for a request that failed outright.
((targets, token) => {
    const statuses = {};
    let next = 0;
    const work = async () => {
        while (next < targets.length) {
            const target = targets[next++];
            try {
                const response = await fetch(target, {
                    method: 'HEAD', credentials: 'same-origin', redirect: 'follow', cache: 'no-store',
                });
                statuses[target] = response.status;
            } catch (error) {
                statuses[target] = 0;
            }
        }
    };
    Promise.all([work(), work(), work(), work()]).then(
        () => window.webkit.messageHandlers.talvernLinkCheck.postMessage({token, statuses}));
    return targets.length;
})(TARGETS, TOKEN)
