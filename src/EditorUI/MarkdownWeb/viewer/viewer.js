// Renders Markdown into the page: markdown-it with task lists, raw HTML sanitized, relative links
// and images addressed under the document's folder (zirko-md://doc/).
(function () {
  'use strict';
  var renderer = window.markdownit({ html: true, linkify: true }).use(window.markdownitTaskLists);
  var content = document.getElementById('content');
  var themeSheet = document.getElementById('theme');
  var schemePattern = /^[a-zA-Z][a-zA-Z0-9+.\-]*:/;

  function documentUrl(value) {
    if (!value || value.charAt(0) === '#' || value.indexOf('//') === 0 || schemePattern.test(value)) {
      return value;
    }
    return 'zirko-md://doc/' + value.replace(/^(\.\/)+/, '').replace(/^\/+/, '');
  }

  DOMPurify.addHook('afterSanitizeAttributes', function (node) {
    ['href', 'src'].forEach(function (name) {
      if (node.hasAttribute(name)) {
        node.setAttribute(name, documentUrl(node.getAttribute(name)));
      }
    });
    // Links never ask for a window of their own.
    if (node.tagName === 'A') {
      node.removeAttribute('target');
    }
  });

  function setTheme(theme) {
    var name = theme === 'dark' ? 'dark' : 'light';
    var href = 'github-markdown-' + name + '.css';
    if (themeSheet.getAttribute('href') !== href) {
      themeSheet.setAttribute('href', href);
    }
    document.documentElement.setAttribute('data-theme', name);
    document.documentElement.style.colorScheme = name;
  }

  function render(text, options) {
    setTheme(options && options.theme);
    var html = renderer.render(String(text));
    content.replaceChildren(DOMPurify.sanitize(html, { RETURN_DOM_FRAGMENT: true }));
  }

  window.ZirkoViewer = Object.freeze({ render: render });
})();
