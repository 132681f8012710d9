/*
 * Scrolls a short column of rows endlessly through a list by moving rows from one end to the
 * other. At start it builds two rows more than are visible and records which items the top and
 * bottom rows hold. Each update measures the rows against the centre mark, moves those beyond
 * limite to the opposite end with a new item's text, then picks the row nearest the mark and,
 * unless enMovimiento is set, eases it there.
 */
#include "ui/scroll_infinito.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/services.h"

using platform::Node;

namespace {
platform::Text* PrimerTexto(Node& n) {
    if (auto* t = n.get<platform::Text>()) return t;
    for (auto& k : n.children())
        if (auto* t = PrimerTexto(*k)) return t;
    return nullptr;
}
// More than any drag or wheel can move in one frame; only a guard.
constexpr int kMaxVueltas = 1000;
}  // namespace

void ScrollInfinito::start() {
    // A first value outside the list starts where it would wrap to.
    if (const int n = int(nombreElementos.size()); n > 0) indiceInicial = (indiceInicial % n + n) % n;
    verificacion = false;
    indiceActual = indiceInicial;
    elementosToles = elementosVisbles + 2;
    // Saved because CrearElementos moves indiceInicial on by one for each row it makes.
    const int v = indiceInicial;
    if (!panel || nombreElementos.empty() || elementosVisbles <= 0) return;
    CrearElementos();
    Correcion(v);
    SeteoGlobal();
}

void ScrollInfinito::CrearElementos() {
    const float alto = node().size().y;
    for (int i = 0; i < elementosToles; ++i) {
        Node* fila = panel->add_child("Fila");
        if (textoPlantilla) textoPlantilla(*fila);
        fila->rect.local_scale = {1, 1, 1};
        fila->rect.anchored_position = {0, -espaciado * float(i)};
        fila->rect.size_delta = {0, estado == Estado::custom ? customAltoCelda : alto / float(elementosVisbles)};
        // Set after its use above: row 0 multiplies it by 0, and later rows read the value from
        // here. Outside custom, a height of 300 with 3 visible rows puts them at 0, -100, -200 and
        // so on.
        espaciado =
            estado == Estado::custom ? customOffSet + alto / float(elementosVisbles) : alto / float(elementosVisbles);
        const std::string& valor = nombreElementos[std::size_t(indiceInicial)];
        fila->set_name(valor);
        if (auto* t = PrimerTexto(*fila)) t->content = valor;
        indiceInicial = Siguiente(indiceInicial);
    }
}

void ScrollInfinito::Correcion(int v) {
    indiceActual = indiceElementosArriba = indiceElementosAbajo = v;
    // With 3 visible rows and v = 4 in a list of ten, the five rows show items 4 to 8, so the
    // bottom index is four steps past the top.
    for (int i = 0; i < elementosVisbles + 1; ++i) indiceElementosAbajo = Siguiente(indiceElementosAbajo);
}

void ScrollInfinito::SeteoGlobal() {
    elementos.clear();
    filas.clear();
    for (auto& k : panel->children())
        if (auto* t = PrimerTexto(*k)) {
            elementos.push_back(t);
            filas.push_back(k.get());
        }
    // Measured from the centre mark, in the column's units, rather than
    // from wherever the column sits on the screen.
    const float marca = centro ? Altura(*centro) : 0;
    if (filas.size() >= 2) {
        // If row 1 starts one spacing from the mark, twice limite is just over the ring's length.
        // With spacing 100 and 3 visible rows, limite is 250.1 and the ring 500: a row moved from
        // 251 lands at -249, inside the limit, so it is not sent straight back.
        limite = 0.1f + std::abs(Altura(*filas[1]) - marca) * (1 + float(elementosVisbles) * 0.5f);
        if (estado == Estado::custom) limite += customOffSet * 0.01f;
        distanciaElementos = int(std::abs(filas[1]->rect.anchored_position.y - filas[0]->rect.anchored_position.y));
    }
    distanciaAbsoluta.assign(filas.size(), 0);
    verdaderaDistancia.assign(filas.size(), 0);
}

// Applies the placements from n up to this component's node, innermost first, to get the height of
// n's origin in this node's units. The panel's scroll is therefore included.
float ScrollInfinito::Altura(const Node& n) const {
    platform::Affine m;
    for (const Node* k = &n; k && k != &node(); k = k->parent()) {
        const Node* p = k->parent();
        if (!p) break;
        m = k->placement(p->size(), p->rect.pivot) * m;
    }
    return m.apply({0, 0}).y;
}

void ScrollInfinito::MedirDistancias() {
    const float marca = centro ? Altura(*centro) : 0;
    for (std::size_t r = 0; r < filas.size(); ++r) {
        verdaderaDistancia[r] = marca - Altura(*filas[r]);
        distanciaAbsoluta[r] = std::abs(verdaderaDistancia[r]);
    }
}

void ScrollInfinito::update() {
    if (filas.size() < 2) return;
    MedirDistancias();
    // Rows go round one at a time, the farthest first, so the ring keeps its
    // order when several cross in one frame (as they do on the first).
    for (int vuelta = 0; vuelta < kMaxVueltas; ++vuelta) {
        // With distances 0 to 400 in steps of 100 and a limit of 250.1, the row at 400 goes to
        // -100 with the item before the top one, then the row at 300 goes to -200 with the item
        // before that.
        auto r = std::size_t(std::max_element(verdaderaDistancia.begin(), verdaderaDistancia.end()) -
                             verdaderaDistancia.begin());
        if (verdaderaDistancia[r] <= limite) break;
        VerificacionArriba(r);
        MedirDistancias();
    }
    for (int vuelta = 0; vuelta < kMaxVueltas; ++vuelta) {
        auto r = std::size_t(std::min_element(verdaderaDistancia.begin(), verdaderaDistancia.end()) -
                             verdaderaDistancia.begin());
        if (verdaderaDistancia[r] >= -limite) break;
        VerificacionAbajo(r);
        MedirDistancias();
    }
    // The nearest row; of rows equally near, the last.
    const float menor = *std::min_element(distanciaAbsoluta.begin(), distanciaAbsoluta.end());
    for (std::size_t r = 0; r < filas.size(); ++r)
        if (distanciaAbsoluta[r] == menor) indice = r;
    if (!enMovimiento) LerpPosicion();
    verificacion = true;
}

void ScrollInfinito::VerificacionArriba(std::size_t r) {
    indiceElementosArriba = Anterior(indiceElementosArriba);
    indiceElementosAbajo = Anterior(indiceElementosAbajo);
    // The first update only spreads the new rows around the mark, so indiceActual must keep the
    // starting item.
    if (verificacion) indiceActual = Anterior(indiceActual);
    const std::string& valor = nombreElementos[std::size_t(indiceElementosArriba)];
    filas[r]->set_name(valor);
    elementos[r]->content = valor;
    filas[r]->rect.anchored_position.y += float(distanciaElementos) * float(filas.size());
}

void ScrollInfinito::VerificacionAbajo(std::size_t r) {
    indiceElementosArriba = Siguiente(indiceElementosArriba);
    indiceElementosAbajo = Siguiente(indiceElementosAbajo);
    if (verificacion) indiceActual = Siguiente(indiceActual);
    const std::string& valor = nombreElementos[std::size_t(indiceElementosAbajo)];
    filas[r]->set_name(valor);
    elementos[r]->content = valor;
    filas[r]->rect.anchored_position.y -= float(distanciaElementos) * float(filas.size());
}

void ScrollInfinito::LerpPosicion() {
    const float objetivo = -filas[indice]->rect.anchored_position.y;
    float& y = panel->rect.anchored_position.y;
    // Capped at 1 so a long frame lands on the target instead of passing it. With velocidadSwap at
    // 10 and a 0.02 s frame, a gap of 100 shrinks to 80.
    const float f = std::min(1.0f, platform::engine().delta_time() * velocidadSwap);
    y += (objetivo - y) * f;
    // Close enough to rest: nothing left to see move.
    porAjustar = std::abs(objetivo - y) > 0.05f;
}
