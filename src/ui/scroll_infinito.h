#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"

namespace platform {
class Node;
class Text;
}  // namespace platform

// How a wheel column sizes its rows.
enum class Estado { strech = 0, custom = 1 };

// One column of a wheel picker: a ring of a few text rows that the user
// drags up and down, each row taking the next value as it leaves the view,
// so the values go round endlessly. Let go, the row nearest the centre mark
// eases onto it. The layout wires Mover to the start and end of a drag.
class ScrollInfinito : public platform::Component {
public:
    // Set by the layout.
    platform::Node* panel = nullptr;           // moves, and holds the rows
    platform::TemplateBuilder textoPlantilla;  // builds a row with a text
    platform::Node* centro = nullptr;          // the centre mark, a child of the column
    float velocidadSwap = 10;                  // of the snapping ease, per second
    int indiceInicial = 0;                     // advanced by the making of the rows
    int elementosVisbles = 3;
    std::vector<std::string> nombreElementos;
    Estado estado = Estado::strech;
    float customOffSet = 0;
    float customAltoCelda = 50;

    // The rows, in ring order as made.
    std::vector<platform::Text*> elementos;
    // The index in nombreElementos of the value at the centre: the result.
    int indiceActual = 0;
    // How far from the centre mark, in the column's units, a row may go
    // before it goes round to the other end.
    float limite = 0;
    // Per row: the centre mark's height minus the row's.
    std::vector<float> verdaderaDistancia;

    void Mover(bool valor) { enMovimiento = valor; }

    void start() override;
    void update() override;
    bool animating() const override { return enMovimiento || porAjustar; }

private:
    void CrearElementos();
    void Correcion(int v);
    void SeteoGlobal();
    void MedirDistancias();
    void VerificacionArriba(std::size_t r);
    void VerificacionAbajo(std::size_t r);
    void LerpPosicion();
    // A node's height in the column's own units, whatever lies between.
    float Altura(const platform::Node& n) const;
    int Siguiente(int i) const { return i + 1 >= int(nombreElementos.size()) ? 0 : i + 1; }
    int Anterior(int i) const { return i - 1 < 0 ? int(nombreElementos.size()) - 1 : i - 1; }

    float espaciado = 0;
    std::vector<float> distanciaAbsoluta;
    std::vector<platform::Node*> filas;
    int elementosToles = 0;
    std::size_t indice = 0;
    int indiceElementosArriba = 0;
    int indiceElementosAbajo = 0;
    int distanciaElementos = 0;
    bool enMovimiento = false;
    bool verificacion = false;
    bool porAjustar = false;
};
