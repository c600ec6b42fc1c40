// Shared helpers of the client's pages: reaching the page objects the client adds to the window and putting
// texts into the document. Every text that comes from the client goes in as text, never as markup.
var bridge = {
    // The page object the client added under the name, or null (for instance when the page is opened
    // outside the client).
    object: function (name) {
        var found = window[name];
        return (found === undefined || found === null) ? null : found;
    },

    // Runs the function once the document has been parsed.
    ready: function (fn) {
        if (document.readyState !== "loading")
            fn();
        else
            document.addEventListener("DOMContentLoaded", fn);
    },

    // Puts the text into the element as plain text; null and undefined give an empty element.
    setText: function (element, text) {
        element.textContent = (text === undefined || text === null) ? "" : String(text);
    },

    // The value as a number, or the fallback when it is not one.
    number: function (value, fallback) {
        var n = Number(value);
        return isNaN(n) ? fallback : n;
    }
};
