// The article page. The screen calls showArticle({title, content}) once the
// page has loaded, then setlinkcolor('#RRGGBB').
(function () {
    'use strict';

    function text(value) {
        return typeof value === 'string' ? value : '';
    }

    window.showArticle = function (article) {
        article = article || {};
        var title = text(article.title);
        document.title = title;
        document.getElementById('title').textContent = title;
        // Scripts inside the body never run: the page's policy allows only
        // this file's script.
        document.getElementById('content').innerHTML = text(article.content);
    };

    window.setlinkcolor = function (color) {
        if (!/^#[0-9A-Fa-f]{6}$/.test(text(color))) return;
        document.documentElement.style.setProperty('--link-color', color);
    };
})();
