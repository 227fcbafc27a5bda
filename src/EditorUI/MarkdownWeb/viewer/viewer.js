// Renders Markdown into the page: markdown-it with task lists, raw HTML sanitized, relative links
// and images addressed under the document's folder (zirko-md://doc/).
//
// A render touches only what changed: the document is cut into segments at its top-level blocks,
// each segment keeps the HTML it rendered to and the nodes that HTML became, and a new render
// replaces only the segments between the unchanged ones at the start and at the end. Blink then
// styles and lays out little more than the edited block. Everything that enters the page still
// passes DOMPurify.
(function () {
  'use strict';
  var renderer = window.markdownit({ html: true, linkify: true }).use(window.markdownitTaskLists);
  var content = document.getElementById('content');
  var themeSheet = document.getElementById('theme');
  var schemePattern = /^[a-zA-Z][a-zA-Z0-9+.\-]*:/;
  var segmentTag = 'zirko-segment';

  // What the page shows: per segment, its HTML and the nodes made of it, in order.
  var shown = [];
  var shownText = null;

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

  // Raw HTML may open an element in one block and close it blocks later; the blocks in between
  // then belong to one segment. The elements still open after `html`, given those open before it:
  // a rough tag stack that errs towards keeping blocks together (an element whose end tag may be
  // left out stays open to the end of the document, which only costs speed).
  var voidElements = /^(area|base|basefont|bgsound|br|col|embed|frame|hr|img|input|keygen|link|meta|param|source|track|wbr)$/;
  var rawTextElements = /^(script|style|textarea|title|xmp|iframe|noembed|noframes|noscript|plaintext)$/;
  var tagPattern = /<!--[\s\S]*?(?:-->|$)|<(\/?)([a-zA-Z][a-zA-Z0-9-]*)(?:[^>"']|"[^"]*(?:"|$)|'[^']*(?:'|$))*(?:>|$)/g;

  function openElements(html, open) {
    var match;
    tagPattern.lastIndex = 0;
    while ((match = tagPattern.exec(html)) !== null) {
      if (!match[2]) {
        if (!/-->$/.test(match[0])) {
          open.push('#comment');
        }
        continue;
      }
      var name = match[2].toLowerCase();
      if (match[1]) {
        var at = open.lastIndexOf(name);
        if (at >= 0) {
          open.length = at;
        }
      } else if (!voidElements.test(name)) {
        if (rawTextElements.test(name)) {
          // Its text is no markup: skip to its end tag, or stay open without one.
          var end = new RegExp('</' + name + '\\s*>', 'ig');
          end.lastIndex = tagPattern.lastIndex;
          if (!end.exec(html)) {
            open.push(name);
            return open;
          }
          tagPattern.lastIndex = end.lastIndex;
        } else {
          open.push(name);
        }
      }
      if (match[0].charAt(match[0].length - 1) !== '>') {
        open.push('#tag');
      }
    }
    return open;
  }

  // The document's HTML in segments: each top-level block, or a run of blocks that raw HTML ties
  // together. Parsed as a whole, so references and list numbers come out as in one render.
  function segmentsOf(text) {
    var env = {};
    var tokens = renderer.parse(text, env);
    var segments = [];
    var start = 0;
    var open = [];
    for (var i = 0; i < tokens.length; i++) {
      var token = tokens[i];
      if (token.type === 'html_block') {
        open = openElements(token.content, open);
      } else if (token.type === 'inline' && token.children) {
        for (var c = 0; c < token.children.length; c++) {
          if (token.children[c].type === 'html_inline') {
            open = openElements(token.children[c].content, open);
          }
        }
      }
      if (token.level === 0 && token.nesting <= 0 && open.length === 0) {
        segments.push(renderer.renderer.render(tokens.slice(start, i + 1), renderer.options, env));
        start = i + 1;
      }
    }
    if (start < tokens.length) {
      segments.push(renderer.renderer.render(tokens.slice(start), renderer.options, env));
    }
    return segments;
  }

  function nonce() {
    var bytes = new Uint32Array(2);
    window.crypto.getRandomValues(bytes);
    return bytes[0].toString(36) + bytes[1].toString(36);
  }

  // Sanitizes the segments in one pass, each in a wrapper that marks its nodes; the wrappers go
  // before anything enters the page. Nothing when a segment's HTML broke out of its wrapper.
  function sanitizeSegments(list) {
    var mark = nonce();
    var wrapped = list.map(function (html) {
      return '<' + segmentTag + ' data-segment="' + mark + '">' + html + '</' + segmentTag + '>';
    }).join('');
    var result = DOMPurify.sanitize(wrapped, { RETURN_DOM_FRAGMENT: true, ADD_TAGS: [segmentTag] });
    var wrappers = Array.prototype.slice.call(result.childNodes);
    var intact = wrappers.length === list.length && wrappers.every(function (node) {
      return node.nodeType === Node.ELEMENT_NODE && node.localName === segmentTag && node.getAttribute('data-segment') === mark;
    });
    if (!intact) {
      return null;
    }
    var fragment = document.createDocumentFragment();
    var entries = wrappers.map(function (wrapper, index) {
      var nodes = Array.prototype.slice.call(wrapper.childNodes);
      fragment.append.apply(fragment, nodes);
      return { html: list[index], nodes: nodes };
    });
    return { fragment: fragment, entries: entries };
  }

  function replaceAll(segments) {
    var whole = segments.join('');
    var fragment = DOMPurify.sanitize(whole, { RETURN_DOM_FRAGMENT: true });
    var nodes = Array.prototype.slice.call(fragment.childNodes);
    content.replaceChildren(fragment);
    shown = [{ html: whole, nodes: nodes }];
  }

  function patch(segments) {
    var head = 0;
    while (head < shown.length && head < segments.length && shown[head].html === segments[head]) {
      head++;
    }
    var tail = 0;
    while (tail < shown.length - head && tail < segments.length - head
        && shown[shown.length - 1 - tail].html === segments[segments.length - 1 - tail]) {
      tail++;
    }
    var made = sanitizeSegments(segments.slice(head, segments.length - tail));
    if (!made) {
      // Raw HTML that the segments could not hold apart: the whole document as one piece.
      replaceAll(segments);
      return;
    }
    var kept = shown.slice(shown.length - tail);
    var anchor = null;
    for (var k = 0; k < kept.length && !anchor; k++) {
      anchor = kept[k].nodes[0] || null;
    }
    shown.slice(head, shown.length - tail).forEach(function (entry) {
      entry.nodes.forEach(function (node) {
        node.remove();
      });
    });
    content.insertBefore(made.fragment, anchor);
    shown = shown.slice(0, head).concat(made.entries, kept);
  }

  function render(text, options) {
    setTheme(options && options.theme);
    text = String(text);
    if (text !== shownText) {
      patch(segmentsOf(text));
      shownText = text;
    }
    content.style.visibility = '';
  }

  // Hides the content until the next render but keeps it, so that showing the same document
  // again builds nothing anew.
  function hide() {
    content.style.visibility = 'hidden';
  }

  window.ZirkoViewer = Object.freeze({ render: render, hide: hide });
})();
