// Renders Markdown into the page: markdown-it with task lists, raw HTML sanitized, relative links
// and images addressed under the document's folder (zirko-md://doc/).
//
// A render touches only what changed: the document is cut into segments at its top-level blocks,
// each segment keeps the HTML it rendered to and the nodes that HTML became, and a new render
// replaces only the segments between the unchanged ones at the start and at the end. Blink then
// styles and lays out little more than the edited block. After an edit only the blocks around it
// are parsed again: a whole parse of a long text is the slow part of a render, the more so before
// the script engine has optimized the parser. Everything that enters the page still passes
// DOMPurify.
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
  // together. Parsed as a whole, so references and list numbers come out as in one render. Also
  // the line each segment starts at (`firstLine` added to those of the tokens; -1 when unknown).
  function segmentsOf(text, env, firstLine) {
    var tokens = renderer.parse(text, env);
    var segments = [];
    var starts = [];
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
        starts.push(tokens[start].map ? firstLine + tokens[start].map[0] : -1);
        start = i + 1;
      }
    }
    if (start < tokens.length) {
      segments.push(renderer.renderer.render(tokens.slice(start), renderer.options, env));
      starts.push(tokens[start].map ? firstLine + tokens[start].map[0] : -1);
    }
    return { html: segments, starts: starts };
  }

  // The text shown last as parsed: its lines, its segments with the line each starts at, and its
  // reference definitions. Nothing while the page shows only the start of a text, or when a
  // segment's line is unknown.
  var parsed = null;

  // Markdown as the parser sees it, so that lines here are its lines.
  function normalized(text) {
    return text.replace(/\r\n?/g, '\n').replace(/\0/g, '\uFFFD');
  }

  function wholeSegments(text) {
    text = normalized(text);
    var env = {};
    var made = segmentsOf(text, env, 0);
    parsed = made.starts.indexOf(-1) < 0 ? { lines: text.split('\n'), html: made.html, starts: made.starts, references: env.references } : null;
    return made.html;
  }

  function blank(line) {
    return !/[^ \t]/.test(line);
  }

  function sameReferences(a, b) {
    var keysA = Object.keys(a || {});
    var keysB = Object.keys(b || {});
    return keysA.length === keysB.length && keysA.every(function (key) {
      return Object.prototype.hasOwnProperty.call(b, key) && a[key].href === b[key].href && a[key].title === b[key].title;
    });
  }

  function definitionsIn(text) {
    if (text.indexOf(']:') < 0) {
      return {};
    }
    var env = {};
    renderer.parse(text, env);
    return env.references || {};
  }

  // The segments of a text after an edit of the one parsed last, parsing only the lines from the
  // block before the edit to the block after it: Markdown read from a block that starts a line
  // after a blank line reads the same as in the whole text. The block after the edit is parsed
  // too, to check that the edited lines end before it rather than run into it (a fence or a list
  // left open); when they do, all from the block before the edit is parsed again. Nothing when
  // the edit changes a reference definition, which applies to the whole text.
  function editedSegments(text) {
    if (parsed === null) {
      return null;
    }
    text = normalized(text);
    var lines = text.split('\n');
    var old = parsed;
    var oldLines = old.lines;
    var same = 0;
    var least = Math.min(lines.length, oldLines.length);
    while (same < least && lines[same] === oldLines[same]) {
      same++;
    }
    var sameEnd = 0;
    while (sameEnd < least - same && lines[lines.length - 1 - sameEnd] === oldLines[oldLines.length - 1 - sameEnd]) {
      sameEnd++;
    }
    var shift = lines.length - oldLines.length;
    var oldEditEnd = oldLines.length - sameEnd;
    // The first segment parsed again: the last that starts before the edit, after a blank line.
    var first = 0;
    for (var i = old.starts.length - 1; i > 0; i--) {
      var at = old.starts[i];
      if (at < same && blank(oldLines[at - 1])) {
        first = i;
        break;
      }
    }
    var from = first === 0 ? 0 : old.starts[first];
    // The segment after the edit that must start where it did.
    var next = -1;
    for (var j = first + 1; j < old.starts.length; j++) {
      var start = old.starts[j];
      if (start - 1 >= oldEditEnd && blank(oldLines[start - 1])) {
        next = j;
        break;
      }
    }
    // The lines from `from` to the given ends parsed again; nothing when their definitions differ.
    function reparse(oldTo, to) {
      var part = lines.slice(from, to).join('\n') + (to < lines.length ? '\n' : '');
      // Definitions apply to the whole text: those of the lines parsed again must not change.
      if (!sameReferences(definitionsIn(oldLines.slice(from, oldTo).join('\n')), definitionsIn(part))) {
        return null;
      }
      return segmentsOf(part, old.references ? { references: Object.assign({}, old.references) } : {}, from);
    }
    var made = null;
    var tail = [];
    var tailStarts = [];
    if (next >= 0) {
      var oldTo = next + 1 < old.starts.length ? old.starts[next + 1] : oldLines.length;
      made = reparse(oldTo, oldTo === oldLines.length ? lines.length : oldTo + shift);
      var joint = made ? made.starts.indexOf(old.starts[next] + shift) : -1;
      if (joint >= 0) {
        made.html.length = joint;
        made.starts.length = joint;
        tail = old.html.slice(next);
        tailStarts = old.starts.slice(next).map(function (line) {
          return line + shift;
        });
      } else {
        made = null;
      }
    }
    // The edit runs into the blocks after it: everything from the block before it, unless that
    // is the whole text (another document, say), which is parsed whole without comparing.
    if (made === null) {
      if (from === 0) {
        return null;
      }
      made = reparse(oldLines.length, lines.length);
    }
    if (made === null || made.starts.indexOf(-1) >= 0) {
      return null;
    }
    parsed = {
      lines: lines,
      html: old.html.slice(0, first).concat(made.html, tail),
      starts: old.starts.slice(0, first).concat(made.starts, tailStarts),
      references: old.references,
    };
    return parsed.html;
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

  // A long document from nothing comes in pieces: the first lays out the screen and the two below
  // it (or down to the offset asked for with `reveal`) before the render returns, the rest follows
  // piece by piece, in order, before anything else the page has to do.
  var piece = 40;
  var pending = null;
  var revealY = 0;

  function lastElementOf(entries) {
    for (var i = entries.length - 1; i >= 0; i--) {
      for (var j = entries[i].nodes.length - 1; j >= 0; j--) {
        if (entries[i].nodes[j].nodeType === Node.ELEMENT_NODE) {
          return entries[i].nodes[j];
        }
      }
    }
    return null;
  }

  // `atOnce`: no pieces, whatever the length.
  // The pieces still to come go in first, so that the page keeps its height and the reader's
  // place, and what comes next starts from the whole former document.
  function settle() {
    while (pending !== null) {
      var finish = pending;
      pending = null;
      finish();
    }
  }

  function patch(segments, atOnce) {
    settle();
    var head = 0;
    while (head < shown.length && head < segments.length && shown[head].html === segments[head]) {
      head++;
    }
    var tail = 0;
    while (tail < shown.length - head && tail < segments.length - head
        && shown[shown.length - 1 - tail].html === segments[segments.length - 1 - tail]) {
      tail++;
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
    shown = shown.slice(0, head).concat(kept);
    var rest = segments.slice(head, segments.length - tail);
    var at = head;

    // Puts the next `count` segments in; false when the document had to be put in whole.
    function insert(count) {
      var made = sanitizeSegments(rest.slice(0, count));
      if (!made) {
        // Raw HTML that the segments could not hold apart: the whole document as one piece.
        replaceAll(segments);
        rest = [];
        return false;
      }
      rest = rest.slice(count);
      content.insertBefore(made.fragment, anchor);
      shown.splice.apply(shown, [at, 0].concat(made.entries));
      at += made.entries.length;
      return made.entries;
    }

    // In pieces only at the end of the page: nothing below would show out of place meanwhile.
    if (atOnce || anchor !== null || rest.length <= piece) {
      insert(rest.length);
      return;
    }
    // Down to where the reader is, too: the page must not get shorter under them.
    var goal = Math.max(revealY, window.scrollY) + 3 * window.innerHeight;
    while (rest.length > 0) {
      var entries = insert(piece);
      if (!entries) {
        return;
      }
      var last = lastElementOf(entries);
      if (last && last.getBoundingClientRect().bottom + window.scrollY > goal) {
        break;
      }
    }
    var timer = null;
    function next() {
      if (insert(piece) && rest.length > 0) {
        timer = setTimeout(next, 0);
      } else {
        pending = null;
      }
    }
    if (rest.length > 0) {
      timer = setTimeout(next, 0);
      pending = function () {
        clearTimeout(timer);
        insert(rest.length);
      };
    }
  }

  // The start of a long text that covers the first screens (or down to the offset to reveal): cut
  // at a blank line outside fenced code, with the text's reference definitions after it so that
  // its links come out as in the whole. Nothing when the text is not much longer than that.
  var definitionPattern = /^ {0,3}\[[^\]\n]+\]:.*$/gm;
  var fencePattern = /^ {0,3}(`{3,}|~{3,})/;

  function firstScreens(text) {
    // Generous: a line of Markdown takes more than 10 pixels.
    var wanted = Math.ceil((revealY + 3 * window.innerHeight) / 10);
    var at = 0;
    var line = 0;
    var fence = null;
    while (at < text.length) {
      var end = text.indexOf('\n', at);
      if (end < 0) {
        return null;
      }
      var current = text.slice(at, end);
      var marker = fencePattern.exec(current);
      if (++line >= wanted * 2) {
        return null;
      }
      if (marker && (fence === null || marker[1].charAt(0) === fence.charAt(0) && marker[1].length >= fence.length)) {
        fence = fence === null ? marker[1] : null;
      } else if (fence === null && line > wanted && current.trim() === '') {
        var definitions = text.slice(end).match(definitionPattern);
        return text.slice(0, end + 1) + (definitions ? '\n' + definitions.join('\n') + '\n' : '');
      }
      at = end + 1;
    }
    return null;
  }

  function render(text, options) {
    setTheme(options && options.theme);
    text = String(text);
    if (text !== shownText) {
      settle();
      var first = shown.length === 0 ? firstScreens(text) : null;
      if (first === null) {
        patch((shown.length > 0 && editedSegments(text)) || wholeSegments(text));
      } else {
        // Parsing a long text is the slow part of the page's first render: the start shows first,
        // the whole follows and changes only what the start could not know.
        parsed = null;
        patch(segmentsOf(first, {}, 0).html, true);
        var whole = text;
        var reach = revealY;
        var follow = function () {
          // What the start got wrong is laid out again as far down as the start was.
          var asked = revealY;
          revealY = Math.max(reach, asked);
          patch(wholeSegments(whole));
          revealY = asked;
        };
        var timer = setTimeout(function () {
          pending = null;
          follow();
        }, 0);
        pending = function () {
          clearTimeout(timer);
          follow();
        };
      }
      shownText = text;
    }
    revealY = 0;
    content.style.visibility = '';
  }

  // The next render lays out the document at least down to `y` before it returns, so that a
  // scroll there right after it lands where asked.
  function reveal(y) {
    revealY = Math.max(0, Number(y) || 0);
  }

  // Hides the content until the next render but keeps it, so that showing the same document
  // again builds nothing anew.
  function hide() {
    content.style.visibility = 'hidden';
  }

  window.ZirkoViewer = Object.freeze({ render: render, hide: hide, reveal: reveal });
})();
